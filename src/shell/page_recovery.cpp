#include "shell/page_recovery.h"

#include "core/shell.h"
#include "logging/log.h"
#include "shell/access.h"
#include "shell/crm_outage.h"
#include "shell/outage_page.h"
#include "shell/wake_check.h"
#include "shell/web_host.h"
#include "shell/web_window.h"

#include <QPointer>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

#include <memory>

namespace travalto {

namespace {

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
    if (!is_main) {
        QObject::connect(
            page, &QWebEnginePage::renderProcessTerminated, &window,
            [&window](QWebEnginePage::RenderProcessTerminationStatus status, int exit_code) {
                log_warn(QStringLiteral("Processus de la fenêtre %1 terminé (%2) : fenêtre fermée")
                             .arg(window.label(), termination_text(status, exit_code)));
                QTimer::singleShot(0, &window, &QWidget::close);
            });
        return;
    }
    auto* outage = new CrmOutage(window, shell);
    // Made once the first page has loaded: nothing of it delays the start.
    auto wake_check = std::make_shared<QPointer<WakeCheck>>();
    QObject::connect(
        page, &QWebEnginePage::renderProcessTerminated, &window,
        [&window, wake_check](QWebEnginePage::RenderProcessTerminationStatus status,
                              int exit_code) {
            if (const QUrl again = *wake_check ? (*wake_check)->take_ended_page() : QUrl();
                !again.isEmpty()) {
                QTimer::singleShot(0, &window, [&window, again] { window.load(again); });
                return;
            }
            log_warn(QStringLiteral("Processus de la page principale terminé (%1) : retour à "
                                    "la page de connexion")
                         .arg(termination_text(status, exit_code)));
            back_to_sign_in(window);
        });
    const QString server_origin = crm_origin(shell);
    QObject::connect(
        page, &QWebEnginePage::loadingChanged, &window,
        [&window, &shell, server_origin, outage, wake_check](const QWebEngineLoadingInfo& info) {
            if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                return;
            }
            if (!*wake_check) {
                *wake_check = new WakeCheck(window, shell, *outage);
            }
            if (local_page_failed(info)) {
                // A page can cause it (the address is the page's): it counts as the page's.
                log_page_warn(QStringLiteral("Page locale %1 indisponible (%2) : retour à la page "
                                             "de connexion")
                                  .arg(info.url().toString(), info.errorString()));
                outage->ended();
                back_to_sign_in(window);
                return;
            }
            if (is_outage_page(info.url())) {
                if (!outage->active()) {
                    // Shown again from the history, say, once the outage is over: the sign-in
                    // page leads to the CRM.
                    back_to_sign_in(window);
                } else if (asks_for_retry(info)) {
                    outage->retry_now();
                }
                return;
            }
            if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
                url_origin(info.url()) == server_origin && server_unreachable(info)) {
                outage->crm_unreachable(info.url(), info);
                return;
            }
            if (info.status() != QWebEngineLoadingInfo::LoadStoppedStatus) {
                outage->ended();
            }
        });
}

} // namespace travalto
