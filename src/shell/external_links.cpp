#include "shell/external_links.h"

#include "core/shell.h"
#include "logging/log.h"
#include "shell/access.h"

#include <QDesktopServices>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>

namespace travalto {

namespace {

bool opens_elsewhere(const QUrl& target, const QString& server_origin) {
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel")) {
        return true;
    }
    // The CRM's own pages stay inside the program: a second window of it is not wanted.
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !target.host().isEmpty() && url_origin(target) != server_origin;
}

} // namespace

void open_links_elsewhere(QWebEnginePage& page, const Shell& shell) {
    const QString server_origin = crm_origin(shell);
    QObject::connect(&page, &QWebEnginePage::newWindowRequested, &page,
                     [&page, server_origin](QWebEngineNewWindowRequest& request) {
                         const QUrl target = request.requestedUrl();
                         // Only a user's click in a CRM page, not a script on its own.
                         if (url_origin(page.url()) != server_origin ||
                             !request.isUserInitiated() ||
                             !opens_elsewhere(target, server_origin)) {
                             return;
                         }
                         log_info(QStringLiteral("Lien ouvert avec l'application par défaut : %1")
                                      .arg(target.toString()));
                         QDesktopServices::openUrl(target);
                     });
}

} // namespace travalto
