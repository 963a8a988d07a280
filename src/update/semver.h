#pragma once

#include "common/result.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace travalto {

// A Semantic Versioning 2.0.0 version. `prerelease` and `build` hold the
// dot-separated identifiers without their leading '-' or '+' (empty: none).
struct Semver {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string prerelease;
    std::string build;
};

// Parses `text` after removing any leading 'v' characters. The grammar is
// strict: no leading zeros in numeric identifiers, no empty identifiers, no
// surrounding whitespace.
Result<Semver> parse_semver(std::string_view text);

// Canonical text: major.minor.patch[-prerelease][+build].
std::string to_string(const Semver& version);

// Total order: major, minor, patch, then pre-release by the semver
// precedence rules (a version without pre-release is the higher), then build
// metadata identifier by identifier (none is the lowest; numeric identifiers
// by value and below alphanumeric ones, alphanumeric ones as ASCII text).
std::strong_ordering operator<=>(const Semver& a, const Semver& b);
bool operator==(const Semver& a, const Semver& b);

bool is_newer(const Semver& candidate, const Semver& current);

} // namespace travalto
