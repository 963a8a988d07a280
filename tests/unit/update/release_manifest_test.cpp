/*
 * Tests how an update manifest in JSON becomes a release to offer, or none. The text is decoded
 * and checked first, then its version is compared with the running one, and only a newer version
 * leads to the search for this platform's address and signature. The outcome has three forms: an
 * error, success without a release, and success with one. The tests follow these stages and check
 * the wording of the errors, and one of them calls the decoder alone to check dates.
 */
#include "update/release_manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace travalto {
namespace {

// The running version for most tests; 0.1.23 in the manifests is therefore one patch newer.
constexpr const char* kCurrent = "0.1.22";

struct ReleaseCase {
    std::string name;
    std::string body;
    // Empty when it is not known how the application was installed; then only the plain platform
    // entry is considered.
    std::optional<std::string> installer_kind;
    std::string url;
    std::string signature;
};

// The entry for platform and installer kind comes first, then the plain platform entry. The
// top-level address serves only a manifest without a platforms object.
TEST(ReleaseManifest, PicksAddressAndSignatureForThisPlatform) {
    const std::vector<ReleaseCase> cases = {
        {"top level without platforms",
         R"({"version":"0.1.23","url":"https://h/a.exe","signature":"U0lH"})", std::nullopt,
         "https://h/a.exe", "U0lH"},
        {"platforms win over top level",
         R"({"version":"0.1.23","url":"https://h/top.exe","signature":"top",
             "platforms":{"windows-x86_64":{"url":"https://h/p.exe","signature":"p"}}})",
         std::nullopt, "https://h/p.exe", "p"},
        {"kind-specific entry first",
         R"({"version":"0.1.23","platforms":{
             "windows-x86_64":{"url":"https://h/plain.exe","signature":"plain"},
             "windows-x86_64-nsis":{"url":"https://h/nsis.exe","signature":"nsis"},
             "windows-x86_64-msi":{"url":"https://h/x.msi","signature":"msi"}}})",
         "nsis", "https://h/nsis.exe", "nsis"},
        {"plain entry when the kind is unknown",
         R"({"version":"0.1.23","platforms":{
             "windows-x86_64":{"url":"https://h/plain.exe","signature":"plain"},
             "windows-x86_64-nsis":{"url":"https://h/nsis.exe","signature":"nsis"}}})",
         std::nullopt, "https://h/plain.exe", "plain"},
        {"plain entry when the kind has none",
         R"({"version":"0.1.23","platforms":{
             "windows-x86_64":{"url":"https://h/plain.exe","signature":"plain"},
             "linux-x86_64":{"url":"https://h/l","signature":"l"}}})",
         "msi", "https://h/plain.exe", "plain"},
        {"name in place of version, extra keys ignored",
         R"({"name":"v0.1.23","notes":"n","pub_date":"2024-05-01T10:00:00Z","extra":{"a":[1]},
             "platforms":{"windows-x86_64":{"url":"https://h/p.exe","signature":"p","size":3}}})",
         std::nullopt, "https://h/p.exe", "p"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto release = release_from_manifest(c.body, kCurrent, c.installer_kind);
        ASSERT_TRUE(release.ok()) << release.error();
        // Success alone may still mean that there is no update, so the optional inside must be
        // checked before it is read.
        ASSERT_TRUE(release->has_value());
        // The version comes out without its leading v, also when the manifest gives it under name.
        EXPECT_EQ((*release)->version, "0.1.23");
        EXPECT_EQ((*release)->url, c.url);
        EXPECT_EQ((*release)->signature, c.signature);
    }
}

TEST(ReleaseManifest, KeepsNotesAndDate) {
    const auto release = release_from_manifest(
        R"({"version":"vv1.0.0-rc.1+b7","notes":"Nouveautés","pub_date":"2024-03-01T00:59:60.123+01:00",
            "url":"https://h/i.exe","signature":"s"})",
        kCurrent, std::nullopt);
    ASSERT_TRUE(release.ok()) << release.error();
    ASSERT_TRUE(release->has_value());
    // The first star opens the result, the second the optional inside it; both were checked above.
    const Release& r = **release;
    // Both leading letters are gone, while the pre-release part and the build part stay in the
    // text.
    EXPECT_EQ(r.version, "1.0.0-rc.1+b7");
    EXPECT_EQ(r.semver.prerelease, "rc.1");
    EXPECT_EQ(r.notes, "Nouveautés");
    // The date is kept as written. It is a valid leap second, because 00:59:60 at +01:00 is
    // 23:59:60 UTC on 29 February 2024, the last day of that month.
    EXPECT_EQ(r.pub_date, "2024-03-01T00:59:60.123+01:00");
}

TEST(ReleaseManifest, NothingNewerMeansNoRelease) {
    // Not newer: no release even when this platform has no entry at all.
    const std::vector<std::string> bodies = {
        R"({"version":"0.1.22","url":"https://h/a.exe","signature":"s"})",
        R"({"version":"v0.1.22","url":"https://h/a.exe","signature":"s"})",
        R"({"version":"0.1.21","url":"https://h/a.exe","signature":"s"})",
        R"({"version":"0.1.22-rc.9","url":"https://h/a.exe","signature":"s"})",
        R"({"version":"0.1.22","platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})",
        R"({"version":"0.0.99"})",
    };
    // A pre-release such as 0.1.22-rc.9 comes before 0.1.22, so it is not newer. The last two
    // bodies offer nothing usable for this platform, yet cause no error, because the version is
    // compared before any address is looked up.
    for (const auto& body : bodies) {
        SCOPED_TRACE(body);
        const auto release = release_from_manifest(body, kCurrent, std::nullopt);
        ASSERT_TRUE(release.ok()) << release.error();
        EXPECT_FALSE(release->has_value());
    }
    // SemVer precedence ignores build metadata, but this comparison counts it, so a rebuild under
    // the same number is still offered.
    const auto build_only = release_from_manifest(
        R"({"version":"0.1.22+hotfix","url":"https://h/a.exe","signature":"s"})", kCurrent,
        std::nullopt);
    ASSERT_TRUE(build_only.ok()) << build_only.error();
    EXPECT_TRUE(build_only->has_value()) << "build metadata orders above the bare version";
}

TEST(ReleaseManifest, UnknownKeysAreSkippedWhateverTheyHold) {
    // Under unknown keys, repeated names and numbers beyond the range of a double, such as 1e400
    // or 400 nines, must do no harm. A parser that converted each value would reject the whole
    // manifest for a field nobody reads.
    const std::vector<std::string> bodies = {
        R"({"version":"0.1.23","url":"https://h/i.exe","signature":"s","x":{"a":1,"a":2}})",
        R"({"version":"0.1.23","platforms":{"windows-x86_64":{"url":"https://h/i.exe",)"
        R"("signature":"s","extra":[{"k":1,"k":2}]}}})",
        R"({"version":"0.1.23","x":1e400,"url":"https://h/i.exe","signature":"s","y":-1e400})",
        R"({"version":"0.1.23","platforms":{"windows-x86_64":{"url":"https://h/i.exe",)"
        R"("signature":"s","size":1e400},"other":{"x":[-1E+99999]}}})",
        R"({"version":"0.1.23","url":"https://h/i.exe","signature":"s","x":)" +
            std::string(400, '9') + "}",
    };
    for (const auto& body : bodies) {
        SCOPED_TRACE(body);
        const auto release = release_from_manifest(body, kCurrent, std::nullopt);
        ASSERT_TRUE(release.ok()) << release.error();
        ASSERT_TRUE(release->has_value());
        EXPECT_EQ((*release)->url, "https://h/i.exe");
    }
    // The manifest's own records still refuse a repeated key.
    for (const std::string body : {
             R"({"version":"0.1.23","platforms":{"windows-x86_64":{"url":"https://h/a.exe",)"
             R"("url":"https://h/b.exe","signature":"s"}}})",
             R"({"version":"0.1.23","platforms":{"windows-x86_64":{},"windows-x86_64":{}}})",
         }) {
        SCOPED_TRACE(body);
        const auto release = release_from_manifest(body, kCurrent, std::nullopt);
        ASSERT_FALSE(release.ok());
        // In both bodies the repeated key sits where the decoder does look: inside a platform
        // entry, and among the platform names.
        EXPECT_NE(release.error().find("duplicate key"), std::string::npos) << release.error();
    }
}

// All these manifests decode well and are newer, so the failure arises while address and signature
// are looked up.
TEST(ReleaseManifest, LookupFailures) {
    // A null counts as a missing field, and with both missing the address is reported first. A
    // platforms object, even an empty one, rules out the top-level address. An address with no
    // scheme, such as //h/a.exe, is refused like plain http.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"version":"0.1.23","signature":"s"})",
         "the `url` field was not set on the updater response"},
        {R"({"version":"0.1.23","url":"https://h/a.exe"})",
         "the `signature` field was not set on the updater response"},
        {R"({"version":"0.1.23","url":null,"signature":null})",
         "the `url` field was not set on the updater response"},
        {R"({"version":"0.1.23","platforms":{"windows-x86_64":{"signature":"s"}}})",
         "the `url` field was not set on the updater response"},
        {R"({"version":"0.1.23","platforms":{"windows-x86_64":{"url":"u"}}})",
         "the `signature` field was not set on the updater response"},
        {R"({"version":"0.1.23","url":"u","signature":"s",
             "platforms":{"windows-x86_64-nsis":{"url":"u","signature":"s"}}})",
         "the platform `windows-x86_64` was not found in the response `platforms` object"},
        {R"({"version":"0.1.23","platforms":{}})",
         "the platform `windows-x86_64` was not found in the response `platforms` object"},
        {R"({"version":"0.1.23","url":"http://h/a.exe","signature":"s"})",
         "The update's download `url` must use a secure protocol like `https`."},
        {R"({"version":"0.1.23","platforms":{"windows-x86_64":{"url":"//h/a.exe","signature":"s"}}})",
         "The update's download `url` must use a secure protocol like `https`."},
    };
    for (const auto& [body, text] : cases) {
        SCOPED_TRACE(body);
        const auto release = release_from_manifest(body, kCurrent, std::nullopt);
        ASSERT_FALSE(release.ok());
        // Compared in full, unlike the decoding errors below, where only a part of the text is
        // fixed.
        EXPECT_EQ(release.error(), text);
    }
}

TEST(ReleaseManifest, DecodingFailures) {
    // Both name and version fill the version field, so giving both is a duplicate field, while the
    // same key twice is a duplicate key. A number too large for a double passes under an unknown
    // key, but under a known one it is an invalid type, like any other number.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"url":"u","signature":"s"})", "missing field `version`"},
        {R"({"version":null})", "invalid type for `version`, expected a string"},
        {R"({"version":23})", "invalid type for `version`, expected a string"},
        {R"({"version":"0.1.23","name":"0.1.23"})", "duplicate field `version`"},
        {R"({"version":"0.1.23","version":"0.1.24"})", "duplicate key"},
        {R"({"version":"latest"})",
         "invalid version `latest`: unexpected character 'l' while parsing major version number"},
        {R"({"version":"0.1"})", "invalid version `0.1`"},
        {R"({"version":"0.1.023"})", "invalid leading zero in patch version number"},
        {R"({"version":"0.1.23","notes":5})", "invalid type for `notes`, expected a string"},
        {R"({"version":1e400})", "invalid type for `version`, expected a string"},
        {R"({"version":"0.1.23","notes":-1e400})", "invalid type for `notes`"},
        {R"({"version":"0.1.23","platforms":{"windows-x86_64":{"url":1e400}}})",
         "invalid type for `url`"},
        {R"({"version":"0.1.23","pub_date":5})", "invalid type for `pub_date`"},
        {R"({"version":"0.1.23","platforms":[]})", "invalid type for `platforms`"},
        {R"({"version":"0.1.23","platforms":{"windows-x86_64":"u"}})",
         "invalid type for platform `windows-x86_64`"},
        {R"({"version":"0.1.23","platforms":{"windows-x86_64":{"url":1,"signature":"s"}}})",
         "invalid type for `url`"},
        {R"({"version":"0.1.23","url":true,"signature":"s"})", "invalid type for `url`"},
        {"[]", "expected a JSON object"},
        {R"({"version":"0.1.23"} x)", "parse error"},
        {"\xEF\xBB\xBF{\"version\":\"0.1.23\"}", "byte-order mark"},
    };
    for (const auto& [body, detail] : cases) {
        SCOPED_TRACE(body);
        const auto release = release_from_manifest(body, kCurrent, std::nullopt);
        ASSERT_FALSE(release.ok());
        // A search backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(release.error().rfind("error decoding release manifest: ", 0), 0u)
            << release.error();
        EXPECT_NE(release.error().find(detail), std::string::npos) << release.error();
    }
}

TEST(ReleaseManifest, PubDateMustBeRfc3339) {
    // 2000 is a leap year because it divides by 400. For leap seconds the offset is subtracted
    // first: 05:29:60 at +05:30 on 1 January 1991 is 23:59:60 UTC on 31 December 1990.
    const std::vector<std::string> valid = {
        "2024-05-01T12:30:00Z",
        "2024-05-01t12:30:00z",
        "2024-05-01T12:30:00.5+02:00",
        "2024-02-29T00:00:00Z",
        "2000-02-29T00:00:00-23:59",
        "1999-12-31T23:59:60Z",
        "2024-12-31T23:59:59.123456789Z",
        // Leap seconds, judged on the UTC time: 23:59:60 on a month's last day.
        "1991-01-01T05:29:60+05:30",
        "1990-12-31T19:29:60-04:30",
        "2016-06-30T23:59:60.5z",
        "2024-02-29T23:59:60-00:00",
    };
    // 1900 divides by 100 but not by 400, so it has no 29 February. Second 60 fails when the UTC
    // time is not 23:59, as with 23:59:60 at +01:00, which is 22:59:60 UTC, or when the day is not
    // the last of its month. An offset needs its colon and an hour below 24, and a fraction needs
    // at least one digit.
    const std::vector<std::string> invalid = {
        "2024-05-01",
        "2024-05-01T12:30Z",
        "2024-05-01 12:30:00Z",
        "2024-05-01T12:30:00",
        "2023-02-29T00:00:00Z",
        "1900-02-29T00:00:00Z",
        "2024-13-01T00:00:00Z",
        "2024-04-31T00:00:00Z",
        "2024-05-01T24:00:00Z",
        "2024-05-01T12:60:00Z",
        "2024-05-01T12:30:60Z",
        "2024-05-01T23:59:60Z",
        "2024-02-29T23:59:60+01:00",
        "1991-01-01T05:59:60+05:30",
        "1990-12-31T23:59:60-01:00",
        "2024-05-30T23:59:60-01:00",
        "2024-05-01T12:30:00.Z",
        "2024-05-01T12:30:00+0200",
        "2024-05-01T12:30:00+24:00",
        "24-05-01T12:30:00Z",
        "2024-05-01T12:30:00Z ",
        "mai 2024",
        "",
    };
    for (const auto& date : valid) {
        SCOPED_TRACE(date);
        // The decoder is called directly, so the manifest needs no address or signature. The dates
        // contain no quotes or backslashes and can be put into the JSON as they are.
        const auto manifest =
            decode_release_manifest(R"({"version":"0.1.23","pub_date":")" + date + "\"}");
        ASSERT_TRUE(manifest.ok()) << manifest.error();
        // The text comes back unchanged, lower-case t and z included.
        EXPECT_EQ(manifest->pub_date, date);
    }
    for (const auto& date : invalid) {
        SCOPED_TRACE(date);
        const auto manifest =
            decode_release_manifest(R"({"version":"0.1.23","pub_date":")" + date + "\"}");
        ASSERT_FALSE(manifest.ok());
        EXPECT_NE(manifest.error().find("expected an RFC 3339 date-time"), std::string::npos);
    }
}

TEST(ReleaseManifest, NewerReleaseComparesWithTheRunningVersion) {
    const char* body = R"({"version":"v0.1.23","url":"https://h/a.exe","signature":"s"})";
    // The running version may have a leading v as well. A pre-release of 0.1.23 is older than
    // 0.1.23 itself, and a running 0.2.0 is not taken back to an older release.
    const struct {
        const char* current;
        bool newer;
    } cases[] = {{"0.1.22", true},
                 {"0.1.23-rc.1", true},
                 {"0.1.23", false},
                 {"v0.1.23", false},
                 {"0.2.0", false}};
    for (const auto& c : cases) {
        const auto release = release_from_manifest(body, c.current, std::nullopt);
        ASSERT_TRUE(release.ok()) << c.current << ": " << release.error();
        EXPECT_EQ(release->has_value(), c.newer) << c.current;
    }
    EXPECT_EQ((*release_from_manifest(body, "0.1.22", std::nullopt))->version, "0.1.23");

    // A running version that cannot be parsed is an error rather than a quiet lack of updates. The
    // manifest has no address either, but the version problem is the one reported.
    const auto bad_current = release_from_manifest(R"({"version":"0.1.23"})", "dev", std::nullopt);
    ASSERT_FALSE(bad_current.ok());
    EXPECT_NE(bad_current.error().find("invalid current version `dev`"), std::string::npos);
}

} // namespace
} // namespace travalto
