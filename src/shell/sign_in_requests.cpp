/*
 * Handles three engine requests: server sign-in, proxy sign-in and the choice of a client
 * certificate. The first and last are checked against the CRM's origin before any dialog appears,
 * while a proxy request goes straight to one. Password dialogs block inside the signal handler,
 * whereas the certificate chooser opens without blocking, because its selection can be answered
 * later.
 */
#include "shell/sign_in_requests.h"

#include "shell/access.h"
#include "shell/certificate_chooser.h"
#include "shell/credentials_dialog.h"

#include <QAuthenticator>
#include <QWebEngineClientCertificateSelection>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace travalto {

namespace {

// Null when no view shows the page; the dialog then has no parent.
QWidget* dialog_parent(const QWebEnginePage& page) {
    QWebEngineView* view = QWebEngineView::forPage(&page);
    return view != nullptr ? view->window() : nullptr;
}

// The port appears only when the URL carries one: host crm with port 8443 reads crm:8443.
QString host_text(const QUrl& url) {
    return url.port() == -1 ? url.host()
                            : url.host() + QLatin1Char(':') + QString::number(url.port());
}

// The engine reads the answer when the signal returns, so the dialog runs modal in place.
void ask_credentials(const QWebEnginePage& page, const QString& message,
                     QAuthenticator& authenticator) {
    // The realm is text chosen by the server or proxy that asks.
    CredentialsDialog dialog(message, authenticator.realm(), dialog_parent(page));
    if (dialog.exec() != QDialog::Accepted) {
        authenticator = QAuthenticator(); // a null authenticator cancels
        return;
    }
    authenticator.setUser(dialog.user());
    authenticator.setPassword(dialog.password());
}

} // namespace

void answer_sign_in_requests(QWebEnginePage& page, const QString& server) {
    QObject::connect(
        &page, &QWebEnginePage::authenticationRequired, &page,
        [&page, server](const QUrl& url, QAuthenticator* authenticator) {
            // The test is on the address that asks, not on the page shown: an image from another
            // host inside a CRM page gets a null authenticator too, which cancels the request.
            if (url_origin(url) != server) {
                *authenticator = QAuthenticator();
                return;
            }
            ask_credentials(
                page,
                QStringLiteral("Le serveur %1 demande un identifiant et un mot de passe.")
                    .arg(host_text(url)),
                *authenticator);
        });
    // No origin test applies: the requesting address is ignored, and the dialog names the proxy
    // instead.
    QObject::connect(
        &page, &QWebEnginePage::proxyAuthenticationRequired, &page,
        [&page](const QUrl&, QAuthenticator* authenticator, const QString& proxy) {
            ask_credentials(
                page,
                QStringLiteral("Le proxy %1 demande un identifiant et un mot de passe.").arg(proxy),
                *authenticator);
        });
    QObject::connect(&page, &QWebEnginePage::selectClientCertificate, &page,
                     [&page, server](QWebEngineClientCertificateSelection selection) {
                         QUrl asking = selection.host();
                         // The engine gives only a host and port. With https added, port 443 drops
                         // out of the origin, so the comparison works for a CRM on the default
                         // port; a CRM origin in http never matches.
                         asking.setScheme(QStringLiteral("https"));
                         if (url_origin(asking) != server) {
                             selection.selectNone();
                             return;
                         }
                         // Closed with its window, the chooser takes the selection with it: the
                         // engine then goes on without a certificate.
                         auto* chooser = new CertificateChooser(
                             host_text(asking), selection.certificates(), dialog_parent(page));
                         chooser->setAttribute(Qt::WA_DeleteOnClose);
                         // Runs on acceptance and on cancellation alike, so either way the engine
                         // gets an answer. The captured copy of the selection keeps the request
                         // open until then.
                         QObject::connect(chooser, &QDialog::finished, chooser,
                                          [chooser, selection]() mutable {
                                              if (const auto chosen = chooser->chosen()) {
                                                  selection.select(*chosen);
                                              } else {
                                                  selection.selectNone();
                                              }
                                          });
                         chooser->open();
                     });
}

} // namespace travalto
