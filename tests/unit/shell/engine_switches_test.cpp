/*
 * Checks how the browser engine's switches are put together from the application's configuration
 * and from switches inherited at start. Each source is filtered, the inherited switches that stay
 * go before the configured ones, and the inherited ones turned away are reported as refused.
 */
#include "shell/engine_switches.h"

#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace travalto {
namespace {

const QString configured = QStringLiteral(
    "--use-fake-ui-for-media-stream --disable-features=BlockThirdPartyCookies,SchemefulSameSite "
    "--autoplay-policy=no-user-gesture-required");
// The configured switches without the first one, their order and spelling unchanged.
const QString configured_kept =
    QStringLiteral("--disable-features=BlockThirdPartyCookies,SchemefulSameSite "
                   "--autoplay-policy=no-user-gesture-required");

// A media prompt bypass in the configuration is dropped without a report: refused stays empty,
// since nothing was inherited.
TEST(EngineSwitches, ComeFromTheConfigurationWithoutTheMediaPromptBypass) {
    const EngineSwitches built = engine_switches(configured, QString());
    EXPECT_EQ(built.flags, configured_kept);
    EXPECT_TRUE(built.refused.isEmpty());
}

// One, two or no dashes with a slash, mixed case, an added value and inner quotes must not hide a
// switch. Refused entries keep their spelling but lose their quotes.
TEST(EngineSwitches, InheritedCaptureAndSecuritySwitchesAreRefusedInEverySpelling) {
    const struct {
        const char* inherited;
        const char* kept;    // inherited switches that stay, before the configured ones
        const char* refused; // joined with '|'
    } cases[] = {
        {"--use-fake-device-for-media-stream --process-per-site",
         "--use-fake-device-for-media-stream --process-per-site", ""},
        {"--use-fake-ui-for-media-stream", "", "--use-fake-ui-for-media-stream"},
        {"-use-fake-ui-for-media-stream", "", "-use-fake-ui-for-media-stream"},
        {"/use-fake-ui-for-media-stream", "", "/use-fake-ui-for-media-stream"},
        {"--USE-Fake-UI-for-Media-Stream=allow", "", "--USE-Fake-UI-for-Media-Stream=allow"},
        {"\"--use-fake-ui\"-for-media-stream", "", "--use-fake-ui-for-media-stream"},
        {"  --disable-web-security   --user-data-dir=/tmp/x", "--user-data-dir=/tmp/x",
         "--disable-web-security"},
        {"--auto-accept-camera-and-microphone-capture --auto-select-desktop-capture-source=Écran",
         "",
         "--auto-accept-camera-and-microphone-capture|--auto-select-desktop-capture-source=Écran"},
        {"--ignore-certificate-errors --unsafely-treat-insecure-origin-as-secure=http://a.test", "",
         "--ignore-certificate-errors|--unsafely-treat-insecure-origin-as-secure=http://a.test"},
        {"--remote-debugging-port=9222 --allow-running-insecure-content", "",
         "--remote-debugging-port=9222|--allow-running-insecure-content"},
        // A terminator would make every later switch, the configured ones too, a plain argument.
        {"--lang=fr --", "--lang=fr", "--"},
        // A quoted value with spaces stays one switch.
        {"\"--host-resolver-rules=MAP a.test 127.0.0.1\"",
         "\"--host-resolver-rules=MAP a.test 127.0.0.1\"", ""},
    };
    for (const auto& c : cases) {
        const EngineSwitches built = engine_switches(configured, QString::fromUtf8(c.inherited));
        const QString kept = QString::fromUtf8(c.kept);
        // With nothing kept, the result must be the configured switches alone, with no leading
        // space. Otherwise one space joins the two parts, however many spaces the inherited text
        // had.
        EXPECT_EQ(built.flags, kept.isEmpty() ? configured_kept : kept + ' ' + configured_kept)
            << c.inherited;
        // The list must match in order as well as content, because it is compared as one joined
        // string.
        EXPECT_EQ(built.refused.join('|'), QString::fromUtf8(c.refused)) << c.inherited;
    }
}

} // namespace
} // namespace travalto
