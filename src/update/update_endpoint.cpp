/*
 * Fills the placeholders of the endpoint template and refuses addresses that are not https. The
 * scheme is read from the raw text before the first colon, without parsing the URL.
 */
#include "update/update_endpoint.h"

#include <cctype>

namespace travalto {
namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Resuming after the inserted text keeps a value that contains the placeholder from being
        // expanded endlessly.
        pos += to.size();
    }
}

void fill(std::string& text, std::string_view name, std::string_view value) {
    replace_all(text, "{{" + std::string(name) + "}}", value);
    replace_all(text, "%7B%7B" + std::string(name) + "%7D%7D", value);
}

bool is_https(std::string_view url) {
    const auto colon = url.find(':');
    std::string scheme(url.substr(0, colon == std::string_view::npos ? 0 : colon));
    for (char& c : scheme) {
        // std::tolower is undefined for negative values, which a plain char can hold.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme == "https";
}

} // namespace

std::string expand_endpoint(std::string_view endpoint_template, std::string_view target,
                            std::string_view arch, std::string_view current_version) {
    std::string url(endpoint_template);
    fill(url, "current_version", current_version);
    fill(url, "target", target);
    fill(url, "arch", arch);
    return url;
}

Result<void> check_endpoint_is_https(std::string_view url) {
    if (!is_https(url)) {
        return fail("The configured updater endpoint must use a secure protocol like `https`.");
    }
    return {};
}

Result<void> check_download_is_https(std::string_view url) {
    if (!is_https(url)) {
        return fail("The update's download `url` must use a secure protocol like `https`.");
    }
    return {};
}

} // namespace travalto
