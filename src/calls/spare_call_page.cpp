#include "calls/spare_call_page.h"

#include "core/shell.h"
#include "logging/log.h"
#include "shell/access.h"
#include "shell/web_host.h"
#include "shell/web_page.h"
#include "shell/web_window.h"

#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>

#include <memory>
#include <utility>

namespace travalto {

SpareCallPage::SpareCallPage(Shell& shell, WebHost& host)
    : host_(host)
    , server_origin_(crm_origin(shell))
    , main_label_(QString::fromStdString(shell.config().main_window.label)) {}

void SpareCallPage::keep() {
    if (std::exchange(kept_, true)) {
        return;
    }
    connect(&host_, &WebHost::window_created, this, [this](WebWindow* window) {
        if (window->label() == main_label_) {
            follow(*window);
        }
    });
    if (WebWindow* main = host_.window(main_label_)) {
        follow(*main);
    }
}

void SpareCallPage::follow(WebWindow& main) {
    connect(main.page(), &QWebEnginePage::loadingChanged, this, &SpareCallPage::follow_main_window);
    followed_ = &main;
    const auto main_gone = [this, gone = static_cast<const QObject*>(&main)] {
        if (followed_ != gone) {
            return; // a main window made since is followed now
        }
        main_shows_crm_ = false;
        drop();
    };
    connect(&main, &WebWindow::closing, this, main_gone);
    connect(&main, &QObject::destroyed, this, main_gone);
    if (!main.page()->isLoading() && url_origin(main.page()->url()) == server_origin_) {
        main_shows_crm_ = true;
        prepare();
    }
}

SpareCallPage::~SpareCallPage() {
    delete page_.data();
}

qint64 SpareCallPage::renderer_pid() const {
    return page_ ? page_->renderProcessPid() : 0;
}

void SpareCallPage::follow_main_window(const QWebEngineLoadingInfo& info) {
    if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus) {
        return;
    }
    main_shows_crm_ = url_origin(info.url()) == server_origin_;
    if (main_shows_crm_) {
        prepare();
    } else {
        drop();
    }
}

void SpareCallPage::prepare() {
    if (!main_shows_crm_ || page_ || in_use_) {
        return;
    }
    page_loaded_ = false;
    page_ready_ = false;
    page_ = new WebPage(host_, this);
    page_->setBackgroundColor(Qt::transparent);
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        page_loaded_ = ok;
        check_ready();
    });
    connect(page_, &QWebEnginePage::renderProcessPidChanged, this, &SpareCallPage::check_ready);
    connect(page_, &QWebEnginePage::renderProcessTerminated, this, &SpareCallPage::replace_dead);
    page_->load(QUrl(QStringLiteral("about:blank")));
}

void SpareCallPage::check_ready() {
    if (page_ready_ || !page_ || !page_loaded_ || page_->renderProcessPid() <= 0) {
        return;
    }
    page_ready_ = true;
    emit readied();
}

void SpareCallPage::replace_dead() {
    const bool was_ready = page_ready_;
    // Not from inside the page's own notification.
    page_->deleteLater();
    page_ = nullptr;
    page_ready_ = false;
    if (!was_ready) {
        // A process that ends before it was ever ready would only end again.
        log_warn(QStringLiteral("Processus de la page de réserve des fenêtres d'appel terminé "
                                "avant d'être prêt : plus de page de réserve"));
        main_shows_crm_ = false;
        return;
    }
    prepare();
}

WebPage* SpareCallPage::take() {
    if (!ready()) {
        return nullptr;
    }
    WebPage* taken = page_.data();
    page_ = nullptr;
    page_ready_ = false;
    disconnect(taken, nullptr, this, nullptr);
    taken->setParent(nullptr);
    in_use_ = taken;
    // The next spare once the window's own address has loaded, or once the window is gone.
    const auto done = std::make_shared<bool>(false);
    const auto next = [this, taken, done] {
        if (std::exchange(*done, true)) {
            return;
        }
        if (in_use_ == taken) {
            // The call window has no way back to the blank page.
            taken->history()->clear();
        }
        in_use_ = nullptr;
        prepare();
    };
    connect(taken, &QWebEnginePage::loadFinished, this, next);
    connect(taken, &QObject::destroyed, this, next);
    return taken;
}

void SpareCallPage::drop() {
    delete page_.data();
    page_ = nullptr;
    page_ready_ = false;
}

} // namespace travalto
