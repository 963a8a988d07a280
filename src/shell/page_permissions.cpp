#include "shell/page_permissions.h"

#include "shell/access.h"

#include <QWebEnginePage>

namespace travalto {

namespace {

bool is_capture(QWebEnginePage::Feature feature) {
    return feature == QWebEnginePage::MediaAudioCapture ||
           feature == QWebEnginePage::MediaVideoCapture ||
           feature == QWebEnginePage::MediaAudioVideoCapture;
}

} // namespace

void apply_permission_policy(QWebEnginePage& page, const QString& server_origin) {
    const bool has_server = server_origin != QLatin1String("null");
    if (has_server) {
        page.setFeaturePermission(QUrl(server_origin), QWebEnginePage::Notifications,
                                  QWebEnginePage::PermissionGrantedByUser);
    }
    QObject::connect(
        &page, &QWebEnginePage::featurePermissionRequested, &page,
        [&page, server = server_origin, has_server](const QUrl& requester,
                                                    QWebEnginePage::Feature feature) {
            const bool from_server = has_server && url_origin(requester) == server;
            const bool granted =
                from_server && ((is_capture(feature) && url_origin(page.url()) == server) ||
                                feature == QWebEnginePage::Notifications);
            page.setFeaturePermission(requester, feature,
                                      granted ? QWebEnginePage::PermissionGrantedByUser
                                              : QWebEnginePage::PermissionDeniedByUser);
        });
}

} // namespace travalto
