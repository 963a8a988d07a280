#include "update/semver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace travalto {
namespace {

struct ValidCase {
    std::string input;
    Semver expected;
    std::string canonical;
};

TEST(SemverParse, AcceptsStrictVersions) {
    const std::vector<ValidCase> cases = {
        {"0.1.22", {0, 1, 22, "", ""}, "0.1.22"},
        {"v0.1.23", {0, 1, 23, "", ""}, "0.1.23"},
        {"vvv1.0.0", {1, 0, 0, "", ""}, "1.0.0"},
        {"1.2.3-alpha.1", {1, 2, 3, "alpha.1", ""}, "1.2.3-alpha.1"},
        {"1.2.3-0.3.7", {1, 2, 3, "0.3.7", ""}, "1.2.3-0.3.7"},
        {"1.2.3-x-y-z.--", {1, 2, 3, "x-y-z.--", ""}, "1.2.3-x-y-z.--"},
        {"1.2.3-0alpha", {1, 2, 3, "0alpha", ""}, "1.2.3-0alpha"},
        {"1.2.3+001.sha-5114f85", {1, 2, 3, "", "001.sha-5114f85"}, "1.2.3+001.sha-5114f85"},
        {"1.0.0-beta+exp.sha.5114f85",
         {1, 0, 0, "beta", "exp.sha.5114f85"},
         "1.0.0-beta+exp.sha.5114f85"},
        {"18446744073709551615.0.0",
         {18446744073709551615ULL, 0, 0, "", ""},
         "18446744073709551615.0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto parsed = parse_semver(c.input);
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_EQ(parsed->major, c.expected.major);
        EXPECT_EQ(parsed->minor, c.expected.minor);
        EXPECT_EQ(parsed->patch, c.expected.patch);
        EXPECT_EQ(parsed->prerelease, c.expected.prerelease);
        EXPECT_EQ(parsed->build, c.expected.build);
        EXPECT_EQ(to_string(*parsed), c.canonical);
    }
}

TEST(SemverParse, RejectsWithAClearReason) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "empty string, expected a semver version"},
        {"v", "empty string, expected a semver version"},
        {"x.1.2", "unexpected character 'x' while parsing major version number"},
        {"V1.2.3", "unexpected character 'V' while parsing major version number"},
        {" 1.2.3", "unexpected character ' ' while parsing major version number"},
        {"1", "unexpected end of input after major version number"},
        {"1.2", "unexpected end of input after minor version number"},
        {"1.2.", "unexpected end of input while parsing patch version number"},
        {"1.2.3.4", "unexpected character '.' after patch version number"},
        {"1.2.3 ", "unexpected character ' ' after patch version number"},
        {"1.2.3/../x", "unexpected character '/' after patch version number"},
        {"01.2.3", "invalid leading zero in major version number"},
        {"1.02.3", "invalid leading zero in minor version number"},
        {"1.2.03", "invalid leading zero in patch version number"},
        {"1.2.3-01", "invalid leading zero in pre-release identifier"},
        {"1.2.3-", "empty identifier segment in pre-release identifier"},
        {"1.2.3-a..b", "empty identifier segment in pre-release identifier"},
        {"1.2.3-a+", "empty identifier segment in build metadata"},
        {"1.2.3+a.", "empty identifier segment in build metadata"},
        {"1.2.3-a_b", "unexpected character '_' after pre-release identifier"},
        {"1.2.3+a\\b", "unexpected character '\\' after build metadata"},
        {"1.2.3+a+b", "unexpected character '+' after build metadata"},
        {"1.-2.3", "unexpected character '-' while parsing minor version number"},
        {"18446744073709551616.0.0",
         "value of major version number exceeds the largest 64-bit number"},
    };
    for (const auto& [input, reason] : cases) {
        SCOPED_TRACE(input);
        const auto parsed = parse_semver(input);
        ASSERT_FALSE(parsed.ok()) << to_string(*parsed);
        EXPECT_EQ(parsed.error(), reason);
    }
}

Semver v(const char* text) {
    auto parsed = parse_semver(text);
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed.ok() ? *parsed : Semver{};
}

TEST(SemverOrder, FollowsPrecedenceThenBuildMetadata) {
    // Each entry is strictly lower than the next.
    const std::vector<const char*> ascending = {
        "0.0.1",        "0.1.9",          "0.1.10",
        "0.1.22-alpha", "0.1.22-alpha.1", "0.1.22-alpha.beta",
        "0.1.22-beta",  "0.1.22-beta.2",  "0.1.22-beta.11",
        "0.1.22-rc.1",  "0.1.22",         "0.1.22+1",
        "0.1.22+2",     "0.1.22+010",     "0.1.22+10",
        "0.1.22+10.a",  "0.1.22+build",   "0.1.23-0",
        "0.1.23",       "0.2.0",          "1.0.0",
        "2.0.0",        "10.0.0",
    };
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        for (std::size_t j = 0; j < ascending.size(); ++j) {
            SCOPED_TRACE(std::string(ascending[i]) + " vs " + ascending[j]);
            const auto order = v(ascending[i]) <=> v(ascending[j]);
            EXPECT_EQ(order, i <=> j);
            EXPECT_EQ(is_newer(v(ascending[i]), v(ascending[j])), i > j);
        }
    }
}

TEST(SemverOrder, LeadingVDoesNotChangeTheVersion) {
    EXPECT_EQ(v("v0.1.22"), v("0.1.22"));
    EXPECT_FALSE(is_newer(v("v0.1.22"), v("0.1.22")));
    EXPECT_TRUE(is_newer(v("v0.1.23"), v("0.1.22")));
}

} // namespace
} // namespace travalto
