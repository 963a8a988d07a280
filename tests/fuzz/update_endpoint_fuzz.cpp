/*
 * Expands an endpoint template and checks that text with nothing to replace stays unchanged. Both
 * the template and its expansion then go through the https check, as a replacement could alter the
 * address.
 */
#include "fuzz_check.h"
#include "update/update_endpoint.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

using travalto::fuzz::as_text;
using travalto::fuzz::split_once;

namespace {

bool has_https_scheme(std::string_view url) {
    // A shorter text is taken whole and so cannot match.
    std::string scheme(url.substr(0, 6));
    // The unsigned char parameter matters, since tolower is undefined for negative values.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "https:";
}

} // namespace

// The endpoint template, a line feed, then the running version.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [endpoint, version] = split_once(as_text(data, size), '\n');
    const std::string expanded = travalto::expand_endpoint(endpoint, travalto::kUpdateTarget,
                                                           travalto::kUpdateArch, version);
    // Without a brace, plain or percent-encoded, there is nothing to replace.
    if (endpoint.find('{') == std::string_view::npos &&
        endpoint.find('%') == std::string_view::npos) {
        FUZZ_CHECK(expanded == endpoint);
    }
    for (const std::string_view url : {endpoint, std::string_view(expanded)}) {
        if (travalto::check_endpoint_is_https(url).ok()) {
            // Only acceptance is checked; an https address may still be refused for other reasons.
            FUZZ_CHECK(has_https_scheme(url));
        }
    }
    return 0;
}
