#include "fuzz_check.h"
#include "update/minisign.h"

#include <sodium.h>

#include <span>
#include <string>
#include <string_view>

using travalto::fuzz::as_text;

namespace {

// A key pair made once with `minisign -G`; its secret half was thrown away. The two signatures
// cover kSignedData, one prehashed and one legacy, with the trusted comments below.
constexpr std::string_view kPublicKeyFile =
    "untrusted comment: minisign public key D84BF78B7222D43F\n"
    "RWQ/1CJyi/dL2LHettIH01kPAFc1FxQ/py0ipx8lrrP3rO8syNlViAYk\n";
constexpr std::string_view kPrehashedFile =
    "untrusted comment: signature from minisign secret key\n"
    "RUQ/1CJyi/dL2EaQtLDqjUeUr1AJTzhtajwFlNDHTJcIkpYmOPqer/d/"
    "J5Nl4M5RS4vYVb8YjvycJ/AHe99YqzC1biAYcy0SUgA=\n"
    "trusted comment: Travalto 0.1.23\n"
    "lWV9mqJmn8SuYLTjYMYdJOGunPoeCw1FpEKB/Sn8h19q4978/f444G+wx0ye9+8e+7wqd971yeMbGrkfMzEUAw==\n";
constexpr std::string_view kSignedData = "Travalto_Update_v0.1.23.exe\n";
constexpr std::string_view kPrehashedComment = "Travalto 0.1.23";
constexpr std::string_view kLegacyComment = "Travalto 0.1.23 legacy";

std::string to_base64(std::string_view bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.pop_back(); // the terminating NUL
    return out;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

const travalto::MinisignPublicKey& release_key() {
    static const auto key = *travalto::parse_minisign_public_key(to_base64(kPublicKeyFile));
    return key;
}

const travalto::MinisignSignature& release_signature() {
    static const auto signature = *travalto::parse_minisign_signature(to_base64(kPrehashedFile));
    return signature;
}

// A signature file as it comes out of the manifest: only the two genuine signatures of the
// release key over the signed data may verify.
void fuzz_signature_file(std::string_view file) {
    const auto base64 = to_base64(file);
    const auto signature = travalto::parse_minisign_signature(base64);
    const auto verified =
        travalto::verify_minisign(to_base64(kPublicKeyFile), base64, bytes_of(kSignedData));
    if (!signature.ok()) {
        FUZZ_CHECK(!verified.ok());
        return;
    }
    const auto direct = travalto::verify_minisign(release_key(), *signature, bytes_of(kSignedData));
    FUZZ_CHECK(direct.ok() == verified.ok());
    if (verified.ok()) {
        FUZZ_CHECK(signature->trusted_comment == kPrehashedComment ||
                   signature->trusted_comment == kLegacyComment);
    }
}

// A public key file: only the release key verifies the release signature.
void fuzz_public_key_file(std::string_view file) {
    const auto key = travalto::parse_minisign_public_key(to_base64(file));
    if (key.ok() &&
        travalto::verify_minisign(*key, release_signature(), bytes_of(kSignedData)).ok()) {
        FUZZ_CHECK(key->key == release_key().key);
    }
}

// Raw text for both Base64 decoders, and as data signed by the release signature.
void fuzz_raw_text(std::string_view text) {
    (void)travalto::parse_minisign_public_key(text);
    (void)travalto::parse_minisign_signature(text);
    if (travalto::verify_minisign(release_key(), release_signature(), bytes_of(text)).ok()) {
        FUZZ_CHECK(text == kSignedData);
    }
}

} // namespace

// The first byte picks what the rest is.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const auto rest = as_text(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        fuzz_signature_file(rest);
        break;
    case 1:
        fuzz_public_key_file(rest);
        break;
    default:
        fuzz_raw_text(rest);
        break;
    }
    return 0;
}
