#include "update/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace travalto {
namespace {

constexpr std::string_view kPublicKeyError = "invalid public key encoding";
constexpr std::string_view kSignatureError = "invalid signature encoding";
constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

void ensure_sodium() {
    static const int initialised = sodium_init();
    (void)initialised;
}

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
    text = trim(text);
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

// Splits on LF, dropping a CR before it and one final empty line.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        auto line = text.substr(0, newline);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (newline == std::string_view::npos) {
            break;
        }
        text.remove_prefix(newline + 1);
    }
    return lines;
}

std::optional<std::string> decode_file(std::string_view base64_file) {
    const auto bytes = decode_base64(base64_file);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, const std::vector<std::uint8_t>& in,
               std::size_t offset) {
    std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(offset), N, out.begin());
}

} // namespace

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view base64_file) {
    const auto file = decode_file(base64_file);
    if (!file) {
        return fail(std::string(kPublicKeyError));
    }
    const auto lines = lines_of(*file);
    if (lines.size() < 2 || !lines[0].starts_with(kUntrustedPrefix)) {
        return fail(std::string(kPublicKeyError));
    }
    const auto key_line = decode_base64(lines[1]);
    if (!key_line || key_line->size() != 2 + 8 + 32 || (*key_line)[0] != 'E' ||
        (*key_line)[1] != 'd') {
        return fail(std::string(kPublicKeyError));
    }
    MinisignPublicKey key;
    copy_into(key.key_id, *key_line, 2);
    copy_into(key.key, *key_line, 10);
    return key;
}

Result<MinisignSignature> parse_minisign_signature(std::string_view base64_file) {
    const auto file = decode_file(base64_file);
    if (!file) {
        return fail(std::string(kSignatureError));
    }
    const auto lines = lines_of(*file);
    if (lines.size() < 4 || !lines[0].starts_with(kUntrustedPrefix) ||
        !lines[2].starts_with(kTrustedPrefix)) {
        return fail(std::string(kSignatureError));
    }
    const auto signature_line = decode_base64(lines[1]);
    const auto global_line = decode_base64(lines[3]);
    if (!signature_line || signature_line->size() != 2 + 8 + 64 || !global_line ||
        global_line->size() != 64) {
        return fail(std::string(kSignatureError));
    }
    MinisignSignature signature;
    const std::uint8_t a0 = (*signature_line)[0];
    const std::uint8_t a1 = (*signature_line)[1];
    if (a0 == 'E' && a1 == 'd') {
        signature.algorithm = MinisignAlgorithm::Legacy;
    } else if (a0 == 'E' && a1 == 'D') {
        signature.algorithm = MinisignAlgorithm::Prehashed;
    } else {
        return fail("unsupported signature algorithm");
    }
    copy_into(signature.key_id, *signature_line, 2);
    copy_into(signature.signature, *signature_line, 10);
    signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
    copy_into(signature.global_signature, *global_line, 0);
    return signature;
}

namespace {

Result<void> check_key_id(const MinisignPublicKey& key, const MinisignSignature& signature) {
    if (key.key_id != signature.key_id) {
        return fail("The signature was created with a different key than the one provided.");
    }
    return {};
}

// The signature over the file (or its hash) holds; now the trusted comment.
Result<void> verify_signed(const MinisignPublicKey& key, const MinisignSignature& signature,
                           std::span<const std::uint8_t> message) {
    if (crypto_sign_verify_detached(signature.signature.data(), message.data(), message.size(),
                                    key.key.data()) != 0) {
        return fail("signature verification failed");
    }
    std::vector<std::uint8_t> global_message(signature.signature.begin(),
                                             signature.signature.end());
    global_message.insert(global_message.end(), signature.trusted_comment.begin(),
                          signature.trusted_comment.end());
    if (crypto_sign_verify_detached(signature.global_signature.data(), global_message.data(),
                                    global_message.size(), key.key.data()) != 0) {
        return fail("the trusted comment signature is invalid");
    }
    return {};
}

} // namespace

struct MinisignPrehash::State {
    crypto_generichash_state hash;
};

MinisignPrehash::MinisignPrehash()
    : state_(std::make_unique<State>()) {
    ensure_sodium();
    crypto_generichash_init(&state_->hash, nullptr, 0, crypto_generichash_BYTES_MAX);
}

MinisignPrehash::~MinisignPrehash() = default;
MinisignPrehash::MinisignPrehash(MinisignPrehash&&) noexcept = default;
MinisignPrehash& MinisignPrehash::operator=(MinisignPrehash&&) noexcept = default;

void MinisignPrehash::update(std::span<const std::uint8_t> bytes) {
    crypto_generichash_update(&state_->hash, bytes.data(), bytes.size());
}

MinisignHash MinisignPrehash::finish() {
    static_assert(std::tuple_size_v<MinisignHash> == crypto_generichash_BYTES_MAX);
    MinisignHash hash{};
    crypto_generichash_final(&state_->hash, hash.data(), hash.size());
    return hash;
}

Result<void> verify_minisign_prehashed(const MinisignPublicKey& key,
                                       const MinisignSignature& signature,
                                       const MinisignHash& file_hash) {
    ensure_sodium();
    if (auto same_key = check_key_id(key, signature); !same_key) {
        return same_key;
    }
    if (signature.algorithm != MinisignAlgorithm::Prehashed) {
        return fail("signature verification failed");
    }
    return verify_signed(key, signature, file_hash);
}

Result<void> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                             std::span<const std::uint8_t> data) {
    ensure_sodium();
    if (signature.algorithm == MinisignAlgorithm::Prehashed) {
        MinisignPrehash prehash;
        prehash.update(data);
        return verify_minisign_prehashed(key, signature, prehash.finish());
    }
    if (auto same_key = check_key_id(key, signature); !same_key) {
        return same_key;
    }
    return verify_signed(key, signature, data);
}

Result<void> verify_minisign(std::string_view base64_public_key_file,
                             std::string_view base64_signature_file,
                             std::span<const std::uint8_t> data) {
    auto key = parse_minisign_public_key(base64_public_key_file);
    if (!key) {
        return key.failure();
    }
    auto signature = parse_minisign_signature(base64_signature_file);
    if (!signature) {
        return signature.failure();
    }
    return verify_minisign(*key, *signature, data);
}

} // namespace travalto
