#include "shell/web_page.h"

#include "core/shell.h"
#include "logging/log.h"
#include "shell/access.h"
#include "shell/bridge.h"
#include "shell/clipboard_access.h"
#include "shell/external_links.h"
#include "shell/navigation_rule.h"
#include "shell/page_dialogs.h"
#include "shell/page_permissions.h"
#include "shell/sign_in_requests.h"
#include "shell/user_acts.h"
#include "shell/web_host.h"
#include "shell/web_window.h"

#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace travalto {

namespace {

QWebEngineScript make_bridge_script(const QList<ExtensionScript>& extensions,
                                    const QStringList& origins) {
    QWebEngineScript script;
    script.setName(QStringLiteral("travalto-bridge"));
    script.setSourceCode(bridge_script(extensions, origins));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace

WebPage::WebPage(WebHost& host, QObject* parent)
    : QWebEnginePage(host.profile(), parent)
    , shell_(host.shell())
    , server_origin_(crm_origin(shell_)) {
    auto* channel = new QWebChannel(this);
    bridge_ = new Bridge(shell_, host.memory_trim(), this);
    channel->registerObject(QStringLiteral("travalto_bridge"), bridge_);
    QList<ExtensionScript> extensions;
    for (const PageExtension& extension : host.page_extensions()) {
        for (const PageScript& script : extension.scripts()) {
            extensions.append({extension.family, script});
        }
    }
    setWebChannel(channel);
    scripts().insert(make_bridge_script(extensions, bridge_origins(shell_)));
    apply_permission_policy(*this, server_origin_);
    grant_clipboard_by_origin(*this, server_origin_, watch_user_acts(*this, shell_.clock()));
    answer_sign_in_requests(*this, server_origin_);
    open_links_elsewhere(*this, shell_);
}

void WebPage::attach_to(WebWindow& window) {
    setParent(&window);
    origins_ = window.origins();
    bridge_->attach_to(window);
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // The engine calls a script's navigation a link click too.
    const UserActs* acts = user_acts(*this);
    const bool clicked =
        type == NavigationTypeLinkClicked && acts && acts->within(user_activation_period);
    const Navigation navigation{.url = url,
                                .top_level = isMainFrame,
                                .clicked = clicked,
                                .redirected = type == NavigationTypeRedirect};
    switch (judge_navigation(navigation, origins_)) {
    case NavigationOutcome::follow:
        return true;
    case NavigationOutcome::open_with_system:
        open_link_elsewhere(url);
        return false;
    case NavigationOutcome::refuse:
        log_warn(QStringLiteral("Navigation refusée : %1").arg(navigation_target_text(url)));
        return false;
    }
    return false;
}

QWidget* WebPage::dialog_parent(const QUrl& security_origin) const {
    const QString origin = url_origin(security_origin);
    const bool may_ask = origin == WebHost::local_origin() ||
                         (server_origin_ != QLatin1String("null") && origin == server_origin_);
    return may_ask ? QWebEngineView::forPage(this) : nullptr;
}

QString WebPage::dialog_title() const {
    return QString::fromStdString(shell_.config().product_name);
}

void WebPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg) {
    if (QWidget* parent = dialog_parent(securityOrigin)) {
        ask_alert(parent, dialog_title(), msg);
    }
}

bool WebPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) {
    QWidget* parent = dialog_parent(securityOrigin);
    return parent && ask_confirm(parent, dialog_title(), msg);
}

bool WebPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                               const QString& defaultValue, QString* result) {
    QWidget* parent = dialog_parent(securityOrigin);
    if (!parent) {
        return false;
    }
    // The page may be gone once the dialog returns: only the answer is touched from here on.
    const std::optional<QString> answer = ask_prompt(parent, dialog_title(), msg, defaultValue);
    if (answer && result) {
        *result = *answer;
    }
    return answer.has_value();
}

} // namespace travalto
