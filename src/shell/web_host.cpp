#include "shell/web_host.h"

#include "core/product_language.h"
#include "core/shell.h"
#include "shell/asset_scheme.h"
#include "shell/idle_memory_trim.h"
#include "shell/web_notifications.h"
#include "shell/web_page.h"
#include "shell/web_window.h"

#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace travalto {

WebHost::WebHost(Shell& shell)
    : shell_(shell)
    , memory_trim_(new IdleMemoryTrim(shell.clock(), this)) {
    // The web engine reads its switches, set before the application was made, when the first
    // profile is made.
    profile_ = new QWebEngineProfile(QStringLiteral("travalto"), this);
    profile_->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    // The engine finds fr-FR.bdic in the qtwebengine_dictionaries folder beside the program,
    // where the build and the installer put it.
    profile_->setSpellCheckLanguages({QStringLiteral("fr-FR")});
    profile_->setSpellCheckEnabled(true);
    profile_->setHttpAcceptLanguage(QString::fromLatin1(product_accept_language));
    new WebNotifications(shell, *profile_, this);
    profile_->installUrlSchemeHandler(asset_scheme, new AssetSchemeHandler(shell.assets(), this));
}

// The application deletes its windows, and with them their pages, before its plug-ins.
WebHost::~WebHost() = default;

QString WebHost::local_origin() {
    return QStringLiteral("%1://%2").arg(QLatin1String(asset_scheme), QLatin1String(asset_host));
}

WebWindow* WebHost::window(const QString& label) const {
    return qobject_cast<WebWindow*>(shell_.window(label));
}

Result<WebWindow*> WebHost::create_window(const WindowSpec& spec, WebPage* page) {
    if (auto free = shell_.label_free(spec.label); !free) {
        if (page) {
            page->deleteLater();
        }
        return free.failure();
    }
    auto* created = new WebWindow(*this, spec, page);
    shell_.add_window(spec.label, created);
    connect(created, &WebWindow::closing, this,
            [this, label = spec.label, created] { shell_.window_closing(label, created); });
    emit window_created(created);
    if (spec.visible) {
        created->show();
        if (spec.focus) {
            created->activateWindow();
        }
    }
    return created;
}

} // namespace travalto
