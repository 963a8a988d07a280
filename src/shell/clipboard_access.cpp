#include "shell/clipboard_access.h"

#include "shell/access.h"
#include "shell/user_acts.h"

#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineSettings>

namespace travalto {

namespace {

class ClipboardAccess : public QObject {
    Q_OBJECT
public:
    ClipboardAccess(QWebEnginePage& page, QString server_origin, UserActs& acts)
        : QObject(&page)
        , page_(page)
        , server_origin_(std::move(server_origin)) {
        read_closes_.setSingleShot(true);
        read_closes_.setInterval(user_activation_period);
        connect(&read_closes_, &QTimer::timeout, this, [this] { allow_reading(false); });
        connect(&page, &QWebEnginePage::urlChanged, this, &ClipboardAccess::follow_origin);
        connect(&page, &QWebEnginePage::loadStarted, this, [this] { allow_reading(false); });
        connect(&acts, &UserActs::acted, this, &ClipboardAccess::user_acted);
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

void grant_clipboard_by_origin(QWebEnginePage& page, const QString& server_origin, UserActs& acts) {
    new ClipboardAccess(page, server_origin, acts);
}

} // namespace travalto

#include "clipboard_access.moc"
