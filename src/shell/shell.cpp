/*
 * Sets up the web profile and the command family's access rule, then keeps the open windows by
 * label. A window is registered when created, moves to a closing list when it announces its
 * closing, and leaves that list when destroyed. Once no window is registered, the event loop is
 * asked to end.
 */
#include "shell/shell.h"

#include "shell/access.h"
#include "shell/asset_scheme.h"
#include "shell/downloads.h"
#include "shell/web_page.h"
#include "shell/web_window.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <utility>

namespace travalto {

Shell::Shell(AppContext context, CommandTable commands)
    : config_(std::move(context.config))
    , commands_(std::move(commands))
    , clock_(context.clock ? std::move(context.clock) : std::make_shared<SystemClock>())
    , network_(context.network ? std::move(context.network) : plain_network_access()) {
    // A path or a default port in the configured address drops out here, so the result compares
    // equal to a page's origin.
    const QString server_origin = url_origin(QUrl(QString::fromStdString(config_.server_origin)));
    commands_.define(
        CommandTable::commands,
        {.access =
             [server_origin](const QString& name, const QString&, const QString& page_origin) {
                 return check_command_origin(name, page_origin, server_origin);
             },
         .warn_on_refusal = true,
         .not_found = QStringLiteral("Command %1 not found"),
         .too_large = QStringLiteral("invalid args for command `%1`: arguments exceed %2 bytes"),
         .not_json = QStringLiteral("invalid args for command `%1`: not valid JSON"),
         .handlers = {}});
    // The web engine reads its switches, set by AppBuilder, when the first profile is made.
    profile_ = new QWebEngineProfile(QStringLiteral("travalto"), this);
    // Lets pages play sound without a prior click or key press.
    profile_->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    profile_->installUrlSchemeHandler(asset_scheme,
                                      new AssetSchemeHandler(std::move(context.assets), this));
    save_crm_downloads(*this);
}

Shell::~Shell() {
    // Pages must go before the profile they use.
    const auto open = std::exchange(windows_, {});
    // The loop runs over a list taken out of the member, because each delete fires the destroyed
    // handler, which edits the members. A window already gone reads as null, and deleting null
    // does nothing.
    for (const QPointer<WebWindow>& window : open) {
        delete window.data();
    }
    const auto closed = std::exchange(closing_, {});
    for (const QPointer<WebWindow>& window : closed) {
        delete window.data();
    }
}

QString Shell::local_origin() {
    return QStringLiteral("%1://%2").arg(QLatin1String(asset_scheme), QLatin1String(asset_host));
}

// Null for an unknown label and for a window already destroyed.
WebWindow* Shell::window(const QString& label) const {
    return windows_.value(label).data();
}

Result<WebWindow*> Shell::create_window(const WindowSpec& spec, WebPage* page) {
    if (window(spec.label)) {
        if (page) {
            page->deleteLater();
        }
        return fail("a webview with label `" + spec.label.toStdString() + "` already exists");
    }
    auto* created = new WebWindow(*this, spec, page);
    windows_.insert(spec.label, created);
    // A closing window leaves the registry at once: a show or a focus that arrives before its
    // deferred delete must not find it.
    connect(created, &WebWindow::closing, this, [this, label = spec.label, created] {
        closing_.append(created);
        forget_window(label, created);
    });
    // Also covers a window deleted without announcing its closing. Guarded pointers to it already
    // read null here, so null entries are dropped too, and `created` serves only as an address to
    // compare.
    connect(created, &QObject::destroyed, this, [this, label = spec.label, created] {
        closing_.removeIf([created](const QPointer<WebWindow>& window) {
            return window.isNull() || window.data() == created;
        });
        forget_window(label, created);
    });
    // Listeners run before the window is shown and can already find it by its label.
    emit window_created(created);
    if (spec.visible) {
        created->show();
        if (spec.focus) {
            created->activateWindow();
        }
    }
    return created;
}

void Shell::forget_window(const QString& label, const QObject* gone) {
    const auto found = windows_.find(label);
    // The label may have been reused: if A closes, B takes its label and A is then destroyed, the
    // entry holds B, neither null nor A, and stays.
    if (found != windows_.end() && (found->isNull() || found->data() == gone)) {
        windows_.erase(found);
    }
    // Windows awaiting their deferred delete do not count, so closing the last registered one ends
    // the loop.
    if (windows_.isEmpty()) {
        request_exit(0);
    }
}

void Shell::request_exit(int code) {
    QCoreApplication::exit(code);
}

} // namespace travalto
