#include "shell/page_recovery.h"

#include "core/shell.h"
#include "logging/log.h"
#include "shell/access.h"
#include "shell/web_host.h"
#include "shell/web_window.h"

#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

#include <memory>

namespace travalto {

namespace {

constexpr int max_returns_in_a_row = 3;

QString termination_text(QWebEnginePage::RenderProcessTerminationStatus status, int exit_code) {
    QString what;
    switch (status) {
    case QWebEnginePage::NormalTerminationStatus:
        what = QStringLiteral("fin normale");
        break;
    case QWebEnginePage::AbnormalTerminationStatus:
        what = QStringLiteral("fin anormale");
        break;
    case QWebEnginePage::CrashedTerminationStatus:
        what = QStringLiteral("plantage");
        break;
    case QWebEnginePage::KilledTerminationStatus:
        what = QStringLiteral("processus tué");
        break;
    }
    return QStringLiteral("%1, code %2").arg(what).arg(exit_code);
}

// The server cannot be reached at all: no answer, a broken TLS session, an unknown name.
// An answer with an error status is the CRM's own page and stays.
bool server_unreachable(const QWebEngineLoadingInfo& info) {
    constexpr int timed_out = -7; // net::ERR_TIMED_OUT, in the engine's internal range
    constexpr int empty_response =
        -324; // net::ERR_EMPTY_RESPONSE: the connection closed unanswered
    switch (info.errorDomain()) {
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
    case QWebEngineLoadingInfo::CertificateErrorDomain:
    case QWebEngineLoadingInfo::DnsErrorDomain:
        return true;
    case QWebEngineLoadingInfo::HttpErrorDomain:
        return info.errorCode() == empty_response;
    case QWebEngineLoadingInfo::InternalErrorDomain:
        return info.errorCode() == timed_out;
    default:
        return false;
    }
}

QUrl sign_in_page() {
    return QUrl(WebHost::local_origin() + QStringLiteral("/index.html"));
}

void back_to_sign_in(WebWindow& window) {
    // Not from inside the engine's own notification.
    QTimer::singleShot(0, &window, [&window] { window.load(sign_in_page()); });
}

// The engine's error page in place of a local address, the sign-in page's excepted unless the
// asset handler refused it to another page (a CRM form sent there): the program's own load of
// it is never refused, so going back cannot loop.
bool local_page_failed(const QWebEngineLoadingInfo& info) {
    constexpr int access_denied = -10; // net::ERR_ACCESS_DENIED
    return info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.isErrorPage() &&
           url_origin(info.url()) == WebHost::local_origin() &&
           (info.url().path() != sign_in_page().path() || info.errorCode() == access_denied);
}

} // namespace

void recover_page_failures(WebWindow& window, Shell& shell) {
    QWebEnginePage* page = window.page();
    const bool is_main = window.label() == QString::fromStdString(shell.config().main_window.label);
    QObject::connect(
        page, &QWebEnginePage::renderProcessTerminated, &window,
        [&window, is_main](QWebEnginePage::RenderProcessTerminationStatus status, int exit_code) {
            if (is_main) {
                log_warn(QStringLiteral("Processus de la page principale terminé (%1) : retour à "
                                        "la page de connexion")
                             .arg(termination_text(status, exit_code)));
                back_to_sign_in(window);
            } else {
                log_warn(QStringLiteral("Processus de la fenêtre %1 terminé (%2) : fenêtre fermée")
                             .arg(window.label(), termination_text(status, exit_code)));
                QTimer::singleShot(0, &window, &QWidget::close);
            }
        });
    if (!is_main) {
        return;
    }
    const QString server_origin = crm_origin(shell);
    // The sign-in page hands over as soon as the session check answers. A server that
    // answers that check but never serves the CRM would make a loop: after a few returns
    // in a row the engine's error page stays.
    auto returns_in_a_row = std::make_shared<int>(0);
    QObject::connect(
        page, &QWebEnginePage::loadingChanged, &window,
        [&window, server_origin, returns_in_a_row](const QWebEngineLoadingInfo& info) {
            if (local_page_failed(info)) {
                // A page can cause it (the address is the page's): it counts as the page's.
                log_page_warn(QStringLiteral("Page locale %1 indisponible (%2) : retour à la page "
                                             "de connexion")
                                  .arg(info.url().toString(), info.errorString()));
                back_to_sign_in(window);
                return;
            }
            if (url_origin(info.url()) != server_origin) {
                return;
            }
            if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
                *returns_in_a_row = 0;
                return;
            }
            if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus ||
                !server_unreachable(info) || *returns_in_a_row >= max_returns_in_a_row) {
                return;
            }
            ++*returns_in_a_row;
            log_warn(QStringLiteral("CRM injoignable (%1) : retour à la page de connexion")
                         .arg(info.errorString()));
            back_to_sign_in(window);
        });
}

} // namespace travalto
