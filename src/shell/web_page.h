#pragma once

#include <QStringList>
#include <QWebEnginePage>

namespace travalto {

class Bridge;
class Shell;
class WebHost;
class WebWindow;

// A page of the program's windows, made with its window or ahead of it: the command bridge on
// the page's one channel, the bridge and page scripts, the media policy, the sign-in dialogs,
// links that leave the program. Until a window shows it, the page belongs to no window: its bridge
// has no label to judge calls by.
class WebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit WebPage(WebHost& host, QObject* parent = nullptr);

    // The window that shows this page from now on; calls are judged by its label.
    void attach_to(WebWindow& window);

protected:
    // The engine's alert, confirm and prompt, for the CRM's pages and the program's own, over
    // the window that shows the page; a frame of another origin, or a page no window shows,
    // gets no dialog (confirm answers false, prompt null).
    // Where the page's documents and frames may go: judged for every window in one place.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                          const QString& defaultValue, QString* result) override;

private:
    QWidget* dialog_parent(const QUrl& security_origin) const;
    QString dialog_title() const;

    Shell& shell_;
    QString server_origin_;
    // The window's; none before a window shows the page: about:blank alone.
    QStringList origins_;
    Bridge* bridge_ = nullptr;
};

} // namespace travalto
