#include "shell/clipboard_access.h"

#include "shell/access.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>

#include <chrono>

namespace travalto {

namespace {

// Chromium's transient user activation lasts as long.
constexpr std::chrono::seconds read_window{5};

class ClipboardAccess : public QObject {
    Q_OBJECT
public:
    ClipboardAccess(QWebEnginePage& page, QString server_origin)
        : QObject(&page)
        , page_(page)
        , server_origin_(std::move(server_origin)) {
        read_closes_.setSingleShot(true);
        read_closes_.setInterval(read_window);
        connect(&read_closes_, &QTimer::timeout, this, [this] { allow_reading(false); });
        connect(&page, &QWebEnginePage::urlChanged, this, &ClipboardAccess::follow_origin);
        connect(&page, &QWebEnginePage::loadStarted, this, [this] { allow_reading(false); });
        follow_origin(page.url());
    }

    // A click or key press of the user in the page's window.
    void user_acted() {
        if (writable_) {
            allow_reading(true);
            read_closes_.start();
        }
    }

private:
    void follow_origin(const QUrl& url) {
        writable_ = server_origin_ != QLatin1String("null") && url_origin(url) == server_origin_;
        page_.settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, writable_);
        allow_reading(false);
    }

    void allow_reading(bool allowed) {
        page_.settings()->setAttribute(QWebEngineSettings::JavascriptCanPaste, allowed);
        if (!allowed) {
            read_closes_.stop();
        }
    }

    QWebEnginePage& page_;
    QString server_origin_;
    QTimer read_closes_;
    bool writable_ = false;
};

// Sees the user's presses anywhere in the program and tells the page of the web window they
// were made in.
class UserInput : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // The system's input reaches a top-level window first; only then is it sent on.
        if ((type != QEvent::MouseButtonPress && type != QEvent::KeyPress &&
             type != QEvent::TouchBegin) ||
            !event->spontaneous() || !watched->isWindowType()) {
            return false;
        }
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() != watched) {
                continue;
            }
            auto* view = qobject_cast<QWebEngineView*>(top);
            if (view && view->page()) {
                if (auto* access = view->page()->findChild<ClipboardAccess*>(
                        QString(), Qt::FindDirectChildrenOnly)) {
                    access->user_acted();
                }
            }
            break;
        }
        return false;
    }
};

void watch_user_input() {
    static QPointer<UserInput> watcher;
    if (!watcher && qApp) {
        watcher = new UserInput(qApp);
        qApp->installEventFilter(watcher);
    }
}

} // namespace

void grant_clipboard_by_origin(QWebEnginePage& page, const QString& server_origin) {
    watch_user_input();
    new ClipboardAccess(page, server_origin);
}

} // namespace travalto

#include "clipboard_access.moc"
