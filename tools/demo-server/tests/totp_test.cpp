#include "totp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace travalto {
namespace {

std::vector<unsigned char> ascii(const std::string& text) {
    return {text.begin(), text.end()};
}

// RFC 6238 appendix B, SHA-1 rows (8 digits, secret "12345678901234567890").
TEST(DemoServerTotp, MatchesRfc6238Sha1Vectors) {
    const auto secret = ascii("12345678901234567890");
    const struct {
        std::int64_t time;
        const char* code;
    } vectors[] = {
        {59, "94287082"},         {1111111109, "07081804"}, {1111111111, "14050471"},
        {1234567890, "89005924"}, {2000000000, "69279037"}, {20000000000, "65353130"},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(totp_code(secret, v.time, 8), v.code) << "T=" << v.time;
    }
}

TEST(DemoServerTotp, SixDigitCodesAcceptOneStepOfDrift) {
    const auto secret = ascii("12345678901234567890");
    // Six-digit code = the last six digits of the RFC value at T=59.
    EXPECT_EQ(totp_code(secret, 59), "287082");
    EXPECT_TRUE(totp_matches(secret, "287082", 59));
    EXPECT_TRUE(totp_matches(secret, "287082", 59 + 30));
    EXPECT_TRUE(totp_matches(secret, "287082", 59 - 30));
    EXPECT_FALSE(totp_matches(secret, "287082", 59 + 60));
    EXPECT_FALSE(totp_matches(secret, "28708", 59));
}

TEST(DemoServerTotp, Base32DecodesTheRfc4648Alphabet) {
    // "12345678901234567890" in Base32, as authenticator apps would be given it.
    const auto decoded = base32_decode("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(*decoded, ascii("12345678901234567890"));
    EXPECT_EQ(*base32_decode("mzxw6==="), ascii("foo"));
    EXPECT_FALSE(base32_decode("GEZ1").ok());
}

} // namespace
} // namespace travalto
