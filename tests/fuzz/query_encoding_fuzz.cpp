/*
 * Encodes the input as a query value, then undoes it with a strict decoder written here, so that
 * the encoder is not checked against itself.
 */
#include "calls/query_encoding.h"
#include "fuzz_check.h"

#include <string>
#include <string_view>

using travalto::fuzz::as_text;

namespace {

bool is_unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int upper_hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Lower-case hex digits end here too, so "%2f" fails the check where "%2F" passes.
    return -1;
}

} // namespace

// The encoded value holds only unreserved characters and %XX in upper case, and decodes back to
// the very bytes it was made from.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = as_text(data, size);
    const std::string encoded = travalto::encode_query_value(text);
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            FUZZ_CHECK(is_unreserved(encoded[i]));
            decoded += encoded[i];
            continue;
        }
        // Both digits must exist before they are read: "%4" has size 2, and 0 + 2 < 2 fails.
        FUZZ_CHECK(i + 2 < encoded.size());
        const int high = upper_hex_value(encoded[i + 1]);
        const int low = upper_hex_value(encoded[i + 2]);
        FUZZ_CHECK(high >= 0 && low >= 0);
        decoded += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's own step passes the '%'.
        i += 2;
    }
    FUZZ_CHECK(decoded == text);
    return 0;
}
