#include "shell/web_page.h"

#include "core/shell.h"
#include "shell/access.h"
#include "shell/bridge.h"
#include "shell/external_links.h"
#include "shell/media_permissions.h"
#include "shell/sign_in_requests.h"
#include "shell/web_host.h"
#include "shell/web_window.h"

#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace travalto {

namespace {

QWebEngineScript make_bridge_script(const QList<ExtensionScript>& extensions) {
    QWebEngineScript script;
    script.setName(QStringLiteral("travalto-bridge"));
    script.setSourceCode(bridge_script(extensions));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace

WebPage::WebPage(Shell& shell, QObject* parent)
    : QWebEnginePage(web_host(shell).profile(), parent) {
    auto* channel = new QWebChannel(this);
    bridge_ = new Bridge(shell, this);
    channel->registerObject(QStringLiteral("travalto_bridge"), bridge_);
    QList<ExtensionScript> extensions;
    for (const PageExtension& extension : web_host(shell).page_extensions()) {
        for (const PageScript& script : extension.scripts()) {
            extensions.append({extension.family, script});
        }
    }
    setWebChannel(channel);
    scripts().insert(make_bridge_script(extensions));
    const QString server_origin = crm_origin(shell);
    apply_media_policy(*this, server_origin);
    answer_sign_in_requests(*this, server_origin);
    open_links_elsewhere(*this, shell);
}

void WebPage::attach_to(WebWindow& window) {
    setParent(&window);
    bridge_->attach_to(window);
}

} // namespace travalto
