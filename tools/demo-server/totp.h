#pragma once

#include "common/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace travalto {

// RFC 4648 Base32 (upper or lower case, '=' padding and spaces ignored).
Result<std::vector<unsigned char>> base32_decode(std::string_view text);

// RFC 4226 HOTP over HMAC-SHA-1, as a zero-padded decimal code of `digits` digits.
std::string hotp_code(const std::vector<unsigned char>& secret, std::uint64_t counter, int digits);

// RFC 6238 TOTP with SHA-1 and a 30 s step.
std::string totp_code(const std::vector<unsigned char>& secret, std::int64_t unix_seconds,
                      int digits = 6);

// True when `code` is the TOTP of the step of `unix_seconds` or of one step either side.
bool totp_matches(const std::vector<unsigned char>& secret, std::string_view code,
                  std::int64_t unix_seconds);

} // namespace travalto
