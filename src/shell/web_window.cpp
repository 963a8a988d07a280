#include "shell/web_window.h"

#include "core/main_window.h"
#include "core/shell.h"
#include "platform/native_position.h"
#include "platform/taskbar.h"
#include "shell/context_menu.h"
#include "shell/context_menu_items.h"
#include "shell/minimised_page.h"
#include "shell/page_keys.h"
#include "shell/page_recovery.h"
#include "shell/printing.h"
#include "shell/web_host.h"
#include "shell/web_page.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QWebEnginePage>

#include <utility>

namespace travalto {

namespace {

Qt::WindowFlags flags_for(const WindowSpec& spec) {
    Qt::WindowFlags flags = Qt::Window;
    if (spec.skip_taskbar) {
        flags = Qt::Tool;
    }
    if (!spec.decorations) {
        flags |= Qt::FramelessWindowHint;
    }
    if (spec.always_on_top) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    return flags;
}

} // namespace

WebWindow::WebWindow(WebHost& host, const WindowSpec& spec, WebPage* page)
    : label_(spec.label)
    , origins_(spec.origins)
    , skip_taskbar_(spec.skip_taskbar) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(flags_for(spec));
    setWindowTitle(spec.title);
    if (!spec.focus) {
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

    if (!page) {
        page = new WebPage(host);
    }
    page->attach_to(*this);
    if (spec.transparent) {
        setAttribute(Qt::WA_TranslucentBackground);
        page->setBackgroundColor(Qt::transparent);
    }
    setPage(page);
    Shell& shell = host.shell();
    recover_page_failures(*this, shell);
    print_on_request(*this);
    keep_page_awake_when_minimised(*this);
    offer_context_menu(*this, {.editing_only = spec.editing_menu_only,
                               .devtools = shell.config().main_window.devtools});
    if (spec.page_keys) {
        offer_page_keys(*this, shell.clock());
    }

    if (spec.resizable) {
        resize(spec.inner_size);
        if (spec.min_size.isValid()) {
            setMinimumSize(spec.min_size);
        }
    } else {
        setFixedSize(spec.inner_size);
    }
    if (spec.position) {
        move_to(*spec.position);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, spec.inner_size,
                                        screen->availableGeometry()));
    }

    if (shell.config().main_window.devtools) {
        for (const QKeySequence& keys :
             {QKeySequence(Qt::Key_F12), QKeySequence(QStringLiteral("Ctrl+Shift+I"))}) {
            connect(new QShortcut(keys, this), &QShortcut::activated, this,
                    &WebWindow::open_devtools);
        }
    }
    page->load(spec.url);
}

void WebWindow::showEvent(QShowEvent* event) {
    // The native window is final only now, just before it is mapped.
    if (skip_taskbar_) {
        keep_off_taskbar(*this);
    }
    if (pending_position_) {
        move_to_device_pixel(*this, *std::exchange(pending_position_, std::nullopt));
    }
    QWebEngineView::showEvent(event);
}

void WebWindow::closeEvent(QCloseEvent* event) {
    QWebEngineView::closeEvent(event);
    if (event->isAccepted()) {
        emit closing();
    }
}

void WebWindow::reveal() {
    reveal_window(*this);
}

void WebWindow::move_to(QPointF logical_position) {
    // Qt's own position is in whole logical pixels; the native window takes the device pixel of
    // the unrounded one once it exists (at the latest just before it is shown).
    move(qRound(logical_position.x()), qRound(logical_position.y()));
    if (testAttribute(Qt::WA_WState_Created)) {
        move_to_device_pixel(*this, logical_position);
    } else {
        pending_position_ = logical_position;
    }
}

void WebWindow::open_devtools() {
    if (devtools_) {
        reveal_window(*devtools_);
        return;
    }
    devtools_ = new QWebEngineView();
    devtools_->setAttribute(Qt::WA_DeleteOnClose);
    devtools_->setWindowTitle(windowTitle() + QStringLiteral(" — DevTools"));
    connect(this, &QObject::destroyed, devtools_, &QWidget::close);
    page()->setDevToolsPage(devtools_->page());
    devtools_->resize(1000, 700);
    devtools_->show();
}

} // namespace travalto
