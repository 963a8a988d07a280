#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace travalto {

// Leading 'v' characters removed.
std::string strip_version_prefix(std::string_view version);

// Semantic-version comparison of two version texts (leading 'v's ignored, build
// metadata ignored): negative, zero or positive like strcmp; nullopt when either
// text is not a semantic version.
std::optional<int> compare_versions(std::string_view a, std::string_view b);

} // namespace travalto
