/*
 * Answers the page's feature requests as they arrive, by comparing origins instead of prompting.
 */
#include "shell/media_permissions.h"

#include "shell/access.h"

#include <QWebEnginePage>

namespace travalto {

void apply_media_policy(QWebEnginePage& page, const QString& server_origin) {
    QObject::connect(
        &page, &QWebEnginePage::featurePermissionRequested, &page,
        [&page, server = server_origin](const QUrl& requester, QWebEnginePage::Feature feature) {
            const bool capture = feature == QWebEnginePage::MediaAudioCapture ||
                                 feature == QWebEnginePage::MediaVideoCapture ||
                                 feature == QWebEnginePage::MediaAudioVideoCapture;
            // The requester and the page shown must both match, so a CRM frame inside a foreign
            // page is denied, as is a foreign frame inside the CRM. "null" is ruled out first
            // because every address without a host yields it, and two of those would compare
            // equal.
            const bool granted = capture && server != QLatin1String("null") &&
                                 url_origin(requester) == server &&
                                 url_origin(page.url()) == server;
            page.setFeaturePermission(requester, feature,
                                      granted ? QWebEnginePage::PermissionGrantedByUser
                                              : QWebEnginePage::PermissionDeniedByUser);
        });
}

} // namespace travalto
