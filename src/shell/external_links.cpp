#include "shell/external_links.h"

#include "core/shell.h"
#include "logging/log.h"
#include "shell/access.h"
#include "shell/system_opener.h"

#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>

namespace travalto {

namespace {

bool opens_elsewhere(const QUrl& target, const QString& server_origin) {
    // The CRM's own pages stay inside the program: a second window of it is not wanted.
    return system_may_open(target) && url_origin(target) != server_origin;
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
                         open_link_elsewhere(target);
                     });
}

void open_link_elsewhere(const QUrl& target) {
    if (open_with_system(target)) {
        log_info(QStringLiteral("Lien ouvert avec l'application par défaut : %1")
                     .arg(target.toString()));
    }
}

} // namespace travalto
