/*
 * Checks the status line text for HTTP codes against the registered phrases, and the placeholder
 * given for other numbers. The text and the optional phrase come from two functions that must
 * agree on which codes are known.
 */
#include "update/http_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace travalto {
namespace {

// Zero, negative and out-of-range numbers are ordinary input here and still give a text that
// starts with the number.
TEST(HttpStatus, StandardPhrasesAndUnknownCodes) {
    const std::vector<std::pair<int, std::string>> cases = {
        {100, "100 Continue"},
        {103, "103 Early Hints"},
        {200, "200 OK"},
        {203, "203 Non-Authoritative Information"},
        {204, "204 No Content"},
        {226, "226 IM Used"},
        {301, "301 Moved Permanently"},
        {308, "308 Permanent Redirect"},
        {400, "400 Bad Request"},
        {404, "404 Not Found"},
        {407, "407 Proxy Authentication Required"},
        {413, "413 Content Too Large"},
        {418, "418 I'm a teapot"},
        {421, "421 Misdirected Request"},
        {422, "422 Unprocessable Content"},
        {425, "425 Too Early"},
        {429, "429 Too Many Requests"},
        {451, "451 Unavailable For Legal Reasons"},
        {500, "500 Internal Server Error"},
        {502, "502 Bad Gateway"},
        {503, "503 Service Unavailable"},
        {511, "511 Network Authentication Required"},
        // unregistered or unused codes
        {0, "0 <unknown status code>"},
        {99, "99 <unknown status code>"},
        {199, "199 <unknown status code>"},
        {306, "306 <unknown status code>"},
        {419, "419 <unknown status code>"},
        {509, "509 <unknown status code>"},
        {599, "599 <unknown status code>"},
        {600, "600 <unknown status code>"},
        {-1, "-1 <unknown status code>"},
    };
    for (const auto& [code, text] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(status_text(code), text);
        // Only the placeholder holds an angle bracket, so the expected text also tells whether a
        // phrase must exist: 404 has one, 306 has none.
        EXPECT_EQ(reason_phrase(code).has_value(), text.find('<') == std::string::npos);
    }
}

} // namespace
} // namespace travalto
