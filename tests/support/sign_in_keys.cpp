#include "support/sign_in_keys.h"

#include "support/x11_probe.h"

namespace travalto::test {

namespace {

void type(const QString& text) {
    run_tool(QStringLiteral("xdotool"),
             {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text});
}

void press(const QString& key) {
    run_tool(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
}

} // namespace

bool type_credentials(DevToolsProbe& page, const QString& user, const QString& password) {
    if (!page.wait_for_focus(QStringLiteral("username"))) {
        return false;
    }
    type(user);
    press(QStringLiteral("Tab"));
    type(password);
    press(QStringLiteral("Return"));
    return true;
}

bool type_code(DevToolsProbe& page, const QString& code) {
    if (!page.wait_for_focus(QStringLiteral("totp"))) {
        return false;
    }
    type(code);
    return true;
}

} // namespace travalto::test
