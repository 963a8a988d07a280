// The access rules of the page operations and the commands, by origin text.
#include "shell/access.h"

#include <gtest/gtest.h>

namespace travalto {
namespace {

TEST(UrlOrigin, IsWrittenAsBrowsersWriteIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"travalto://app/index.html", "travalto://app"},
        {"https://crm.travalto.fr/travalto/?x=1#y", "https://crm.travalto.fr"},
        {"https://crm.travalto.fr:443/travalto/", "https://crm.travalto.fr"},
        {"HTTPS://CRM.Travalto.FR:8443/", "https://crm.travalto.fr:8443"},
        {"http://127.0.0.1:80/", "http://127.0.0.1"},
        {"https://user:secret@127.0.0.1:9443/a", "https://127.0.0.1:9443"},
        {"https://[::1]:8443/travalto/", "https://[::1]:8443"},
        {"data:text/html,<p>x", "null"},
        {"about:blank", "null"},
        {"file:///tmp/page.html", "null"},
        {"", "null"},
    };
    for (const auto& [url, origin] : cases) {
        EXPECT_EQ(url_origin(QUrl(QString::fromUtf8(url))), QString::fromUtf8(origin)) << url;
    }
}

TEST(PageAccess, OnlyLocalPagesOfTheCapabilityWindows) {
    const std::vector<std::string> windows = {"main", "incoming-call", "call-mini"};
    struct Case {
        const char* label;
        const char* origin;
        const char* refusal; // empty: granted
    };
    const Case cases[] = {
        {"main", "travalto://app", ""},
        {"incoming-call", "travalto://app", ""},
        {"call-mini", "travalto://app", ""},
        {"main", "https://crm.travalto.fr",
         "Operation os.arch not allowed from origin https://crm.travalto.fr"},
        {"call-mini", "null", "Operation os.arch not allowed from origin null"},
        {"main", "travalto://app.evil",
         "Operation os.arch not allowed from origin travalto://app.evil"},
        {"Main", "travalto://app", "Operation os.arch not allowed on window Main"},
        {"notes", "travalto://app", "Operation os.arch not allowed on window notes"},
        {"notes", "https://crm.travalto.fr", "Operation os.arch not allowed on window notes"},
    };
    for (const Case& c : cases) {
        const auto checked =
            check_page_operation(QStringLiteral("os.arch"), QString::fromUtf8(c.label),
                                 QString::fromUtf8(c.origin), windows);
        EXPECT_EQ(checked ? std::string() : checked.error(), c.refusal)
            << c.label << " " << c.origin;
    }
}

TEST(CommandAccess, LocalAndServerOriginsOnly) {
    const QString server = QStringLiteral("https://crm.travalto.fr");
    const std::pair<const char*, bool> cases[] = {
        {"travalto://app", true},
        {"https://crm.travalto.fr", true},
        {"https://crm.travalto.fr:8443", false},
        {"http://crm.travalto.fr", false},
        {"https://evil.example", false},
        {"null", false},
    };
    for (const auto& [origin, accepted] : cases) {
        const auto checked =
            check_command_origin(QStringLiteral("app_version"), QString::fromUtf8(origin), server);
        EXPECT_EQ(checked.ok(), accepted) << origin;
        if (!accepted) {
            EXPECT_EQ(checked.error(),
                      "Command app_version not allowed from origin " + std::string(origin));
        }
    }
    // A server origin that is not one (a misconfiguration) lets no opaque page through.
    EXPECT_FALSE(check_command_origin(QStringLiteral("app_version"), QStringLiteral("null"),
                                      QStringLiteral("null")));
}

} // namespace
} // namespace travalto
