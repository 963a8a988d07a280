/*
 * Decodes the input as a release manifest and checks what a successful decode promises: a version
 * that parses to the stored one and a well-formed date if there is one. The same bytes then go
 * through the whole offer decision for a fixed running version.
 */
#include "fuzz_check.h"
#include "update/release_manifest.h"
#include "update/rfc3339.h"

#include <optional>
#include <string_view>

using travalto::fuzz::as_text;

namespace {

constexpr std::string_view kCurrent = "0.1.22";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto body = as_text(data, size);
    const auto manifest = travalto::decode_release_manifest(body);
    if (!manifest.ok()) {
        FUZZ_CHECK(manifest.error().starts_with("error decoding release manifest: "));
    } else {
        const auto version = travalto::parse_semver(manifest->version);
        FUZZ_CHECK(version.ok() && *version == manifest->semver);
        FUZZ_CHECK(!manifest->pub_date || travalto::is_rfc3339_date_time(*manifest->pub_date));
        // The empty kind covers a caller that names no installer type.
        for (const auto kind :
             {std::optional<std::string_view>{}, std::optional<std::string_view>{"nsis"},
              std::optional<std::string_view>{"msi"}}) {
            // Every platform entry decodes or fails without a crash.
            (void)travalto::release_for_platform(*manifest, kind);
        }
    }
    const auto offered = travalto::release_from_manifest(body, kCurrent, "nsis");
    if (offered.ok() && offered->has_value()) {
        FUZZ_CHECK(manifest.ok());
        // Strictly greater, so a manifest for 0.1.22 itself must not produce an offer.
        FUZZ_CHECK((*offered)->semver > *travalto::parse_semver(kCurrent));
    }
    return 0;
}
