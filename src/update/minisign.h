#pragma once

#include "common/result.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace travalto {

// A minisign public key: the Ed25519 key and the 8-byte id that signatures
// made with its secret half carry.
struct MinisignPublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

enum class MinisignAlgorithm {
    Legacy,    // "Ed": the signature covers the file itself
    Prehashed, // "ED": the signature covers the BLAKE2b-512 hash of the file
};

struct MinisignSignature {
    MinisignAlgorithm algorithm = MinisignAlgorithm::Prehashed;
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature{};
};

// `base64_file` is the Base64 text of a whole public key file: an untrusted
// comment line, then the Base64 key line.
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view base64_file);

// `base64_file` is the Base64 text of a whole .minisig file: untrusted
// comment, signature line, "trusted comment: " line, global signature line.
Result<MinisignSignature> parse_minisign_signature(std::string_view base64_file);

// Checks that `signature` was made over `data` by the key's secret half and
// that its trusted comment is authentic.
Result<void> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                             std::span<const std::uint8_t> data);

using MinisignHash = std::array<std::uint8_t, 64>;

// The BLAKE2b-512 hash that a pre-hashed ("ED") signature covers, computed
// over bytes fed as they arrive.
class MinisignPrehash {
public:
    MinisignPrehash();
    ~MinisignPrehash();
    MinisignPrehash(MinisignPrehash&&) noexcept;
    MinisignPrehash& operator=(MinisignPrehash&&) noexcept;

    void update(std::span<const std::uint8_t> bytes);
    // Ends the hash; feeding more afterwards starts nothing new.
    MinisignHash finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Checks a pre-hashed signature against the hash of the signed file. A legacy
// ("Ed") signature needs the file itself and fails here.
Result<void> verify_minisign_prehashed(const MinisignPublicKey& key,
                                       const MinisignSignature& signature,
                                       const MinisignHash& file_hash);

// Parses both texts, then verifies.
Result<void> verify_minisign(std::string_view base64_public_key_file,
                             std::string_view base64_signature_file,
                             std::span<const std::uint8_t> data);

} // namespace travalto
