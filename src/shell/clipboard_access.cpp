#include "shell/clipboard_access.h"

#include "shell/access.h"
#include "shell/user_presses.h"

#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <chrono>

namespace travalto {

namespace {

// Chromium's transient user activation lasts as long.
constexpr std::chrono::seconds read_window{5};

class ClipboardAccess : public QObject {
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
        connect(&UserPresses::watch(), &UserPresses::pressed, this,
                [this](const QWebEnginePage* pressed) {
                    if (pressed == &page_) {
                        user_acted();
                    }
                });
        follow_origin(page.url());
    }

private:
    // A click or key press of the user in the page's window.
    void user_acted() {
        if (writable_) {
            allow_reading(true);
            read_closes_.start();
        }
    }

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

} // namespace

void grant_clipboard_by_origin(QWebEnginePage& page, const QString& server_origin) {
    new ClipboardAccess(page, server_origin);
}

} // namespace travalto
