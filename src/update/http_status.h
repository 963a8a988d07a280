#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace travalto {

// The registered reason phrase of an HTTP status code, if it has one.
std::optional<std::string_view> reason_phrase(int code);

// A 2xx status.
constexpr bool is_success(int code) {
    return code >= 200 && code <= 299;
}

// "404 Not Found"; a code without a registered phrase gives
// "599 <unknown status code>".
std::string status_text(int code);

} // namespace travalto
