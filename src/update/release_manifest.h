#pragma once

#include "common/result.h"
#include "update/semver.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace travalto {

// Base key of this build's entry in a manifest's `platforms` object; an
// installer kind ("nsis", "msi") may be appended after a '-'.
inline constexpr std::string_view kReleasePlatform = "windows-x86_64";

struct ReleasePlatformEntry {
    std::optional<std::string> url;
    std::optional<std::string> signature;
};

// The signed-update endpoint's JSON answer, decoded but not yet matched to
// this platform.
struct ReleaseManifest {
    std::string version; // leading 'v' characters removed
    Semver semver;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    std::optional<std::map<std::string, ReleasePlatformEntry>> platforms;
    std::optional<std::string> url;
    std::optional<std::string> signature;
};

// A release offered to this platform.
struct Release {
    std::string version; // leading 'v' characters removed
    Semver semver;
    std::string url;
    std::string signature; // Base64 of a minisign signature file
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
};

// Decodes a 2xx body. `version` (or `name` in its place) must be a semantic
// version; `pub_date`, when set, must be an RFC 3339 date-time; unknown keys
// are skipped. Failures begin with "error decoding release manifest: ".
Result<ReleaseManifest> decode_release_manifest(std::string_view body);

// Picks the address and signature: with `platforms`, the entry under
// "windows-x86_64-{installer_kind}" (when the kind is known), then under
// "windows-x86_64"; without it, the top-level `url` and `signature`.
Result<Release> release_for_platform(const ReleaseManifest& manifest,
                                     std::optional<std::string_view> installer_kind);

// Steps 5 to 7 of a check on a 2xx body: decode, compare with `current`
// (nothing when not newer), then pick this platform's address and signature.
Result<std::optional<Release>>
release_from_manifest(std::string_view body, std::string_view current,
                      std::optional<std::string_view> installer_kind);

} // namespace travalto
