/*
 * Turns a shared secret and a clock time into short decimal one-time codes, and checks a submitted
 * code against them. A time is divided into 30-second steps, the step number is the HMAC-SHA-1
 * message, and part of the digest is cut down to the wanted digits. Matching repeats that
 * calculation for neighbouring steps. The Base32 decoder stands apart and turns secret text into
 * key bytes; nothing here keeps state between calls.
 */
#include "totp.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

namespace travalto {

namespace {

constexpr std::int64_t step_seconds = 30;

int base32_value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a';
    }
    if (c >= '2' && c <= '7') {
        return c - '2' + 26;
    }
    return -1;
}

} // namespace

Result<std::vector<unsigned char>> base32_decode(std::string_view text) {
    std::vector<unsigned char> out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=' || c == ' ') {
            continue;
        }
        const int value = base32_value(c);
        if (value < 0) {
            return fail("invalid Base32 character");
        }
        // Old bits may shift off the top unharmed, since at most 12 are pending here. "mzxw6"
        // gives 25 bits: three bytes, with the last bit dropped.
        buffer = (buffer << 5) | static_cast<std::uint32_t>(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((buffer >> bits) & 0xFFu));
        }
    }
    return out;
}

std::string hotp_code(const std::vector<unsigned char>& secret, std::uint64_t counter, int digits) {
    std::array<unsigned char, 8> message{};
    // Fills from the last byte backwards so the counter is big-endian on every host.
    for (int i = 7; i >= 0; --i) {
        message[static_cast<std::size_t>(i)] = static_cast<unsigned char>(counter & 0xFFu);
        counter >>= 8;
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned int mac_len = 0;
    HMAC(EVP_sha1(), secret.data(), static_cast<int>(secret.size()), message.data(), message.size(),
         mac.data(), &mac_len);
    // The offset is at most 15, so offset + 3 stays within the 20-byte SHA-1 digest.
    const unsigned offset = mac[mac_len - 1] & 0x0Fu;
    const std::uint32_t binary = (static_cast<std::uint32_t>(mac[offset] & 0x7Fu) << 24) |
                                 (static_cast<std::uint32_t>(mac[offset + 1]) << 16) |
                                 (static_cast<std::uint32_t>(mac[offset + 2]) << 8) |
                                 static_cast<std::uint32_t>(mac[offset + 3]);
    std::uint32_t modulus = 1;
    for (int i = 0; i < digits; ++i) {
        modulus *= 10;
    }
    std::string code = std::to_string(binary % modulus);
    // Restores zeros lost in the number: 7081804 with 8 digits becomes "07081804".
    return std::string(static_cast<std::size_t>(digits) - code.size(), '0') + code;
}

std::string totp_code(const std::vector<unsigned char>& secret, std::int64_t unix_seconds,
                      int digits) {
    return hotp_code(secret, static_cast<std::uint64_t>(unix_seconds / step_seconds), digits);
}

bool totp_matches(const std::vector<unsigned char>& secret, std::string_view code,
                  std::int64_t unix_seconds) {
    if (code.size() != 6) {
        return false;
    }
    for (std::int64_t drift : {0, -1, 1}) {
        const std::int64_t at = unix_seconds + drift * step_seconds;
        // Negative times are skipped because division truncates towards zero, so -20 would land in
        // step 0 again.
        if (at >= 0 && totp_code(secret, at) == code) {
            return true;
        }
    }
    return false;
}

} // namespace travalto
