#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QWebEngineLoadingInfo;

namespace travalto {

class Shell;
class WebWindow;

// The main window while the CRM's server cannot be reached: the program's own outage page in
// place of the CRM (shell/outage_page.h), and new tries of the address that failed, further and
// further apart (5 s, doubled up to a minute, on the shell's clock), at once when the system says
// the network is back, after a wake from sleep or at the page's button. A try asks the server for
// that address through the shell's network access; once the server answers at all, the window
// loads the address again. The outage lasts until the window shows another page.
class CrmOutage : public QObject {
    Q_OBJECT
public:
    CrmOutage(WebWindow& window, Shell& shell);
    ~CrmOutage() override;

    bool active() const { return !failed_url_.isEmpty(); }

    // A load of the CRM's `url` ended without an answer of the server.
    void crm_unreachable(const QUrl& url, const QWebEngineLoadingInfo& failed_load);
    // The window has shown something else than the outage page: the CRM, a page the server
    // answered with, another address.
    void ended();
    // Tries the server now, during an outage.
    void retry_now();

private:
    QCoro::Task<> retry_later(std::chrono::milliseconds delay, int round);
    void ask_server();
    void server_asked(bool answered);
    void follow_network();

    WebWindow& window_;
    Shell& shell_;
    QUrl failed_url_;
    int failed_tries_ = 0;
    // Each new wait or try starts a new round; a wait of an earlier round ends without trying.
    int round_ = 0;
    std::unique_ptr<QNetworkAccessManager> network_;
    bool following_network_ = false;
};

} // namespace travalto
