// The sign-in page as the program serves it: written once in dist/index.html, with the server's
// origin and the program's version filled in from the configuration.
#include "app/embedded_context.h"
#include "config/app_config.h"

#include <gtest/gtest.h>

namespace travalto {
namespace {

TEST(EmbeddedPage, CarriesTheConfiguredOriginAndVersion) {
    AppConfig config = compiled_config();
    config.server_origin = "https://crm.example:8443";
    config.version = "9.8.7";
    const AppContext context = build_app_context(config);

    const QByteArray page = context.assets.at(QStringLiteral("/index.html"));
    EXPECT_TRUE(page.contains(R"(<span id="version">v9.8.7</span>)"));
    EXPECT_TRUE(page.contains(R"(const SERVER_ORIGIN = "https://crm.example:8443";)"));
    EXPECT_FALSE(page.contains("__TRAVALTO_SERVER_ORIGIN__"));
    EXPECT_FALSE(page.contains("__TRAVALTO_VERSION__"));
}

} // namespace
} // namespace travalto
