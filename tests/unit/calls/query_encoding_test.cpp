#include "calls/query_encoding.h"

#include <gtest/gtest.h>

namespace travalto {
namespace {

TEST(QueryEncoding, KeepsUnreservedAndEncodesEveryOtherByte) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"Zoé Martin", "Zo%C3%A9%20Martin"},
        {"a+b", "a%2Bb"},
        {"https://cdn.example.fr/a b.png?x=1&y=2",
         "https%3A%2F%2Fcdn.example.fr%2Fa%20b.png%3Fx%3D1%26y%3D2"},
        {"Appel vocal…", "Appel%20vocal%E2%80%A6"},
        {"100%", "100%25"},
        {"😀", "%F0%9F%98%80"},
        {"!*'();@$,[]#", "%21%2A%27%28%29%3B%40%24%2C%5B%5D%23"},
        {"\t\n", "%09%0A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode_query_value(c.text), c.encoded) << c.text;
    }
}

TEST(QueryEncoding, EncodesNulAndHighBytesUpperCase) {
    EXPECT_EQ(encode_query_value(std::string("a\0b\xff", 4)), "a%00b%FF");
}

} // namespace
} // namespace travalto
