#include "shell/page_permissions.h"

#include "shell/access.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace travalto {

namespace {

enum class Asked { capture, notifications, other };

bool policy_grants(Asked asked, const QUrl& requester, const QWebEnginePage& page,
                   const QString& server_origin) {
    if (server_origin == QLatin1String("null") || url_origin(requester) != server_origin) {
        return false;
    }
    return asked == Asked::notifications ||
           (asked == Asked::capture && url_origin(page.url()) == server_origin);
}

} // namespace

} // namespace travalto

// Qt 6.8 asks for a permission with a QWebEnginePermission, which the profile keeps, in place of
// the page's feature requests; earlier versions have only the latter.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QWebEnginePermission>

namespace travalto {

namespace {

using PermissionType = QWebEnginePermission::PermissionType;

Asked asked_for(PermissionType type) {
    switch (type) {
    case PermissionType::MediaAudioCapture:
    case PermissionType::MediaVideoCapture:
    case PermissionType::MediaAudioVideoCapture:
        return Asked::capture;
    case PermissionType::Notifications:
        return Asked::notifications;
    default:
        return Asked::other;
    }
}

} // namespace

void apply_permission_policy(QWebEnginePage& page, const QString& server_origin) {
    // As with earlier versions, the answers last as long as the profile: none is kept on disk
    // for a later run, as Qt 6.8 would by default for a profile with a name.
    QWebEngineProfile& profile = *page.profile();
    constexpr auto in_memory = QWebEngineProfile::PersistentPermissionsPolicy::StoreInMemory;
    if (profile.persistentPermissionsPolicy() != in_memory) {
        profile.setPersistentPermissionsPolicy(in_memory);
    }
    if (server_origin != QLatin1String("null")) {
        profile.queryPermission(QUrl(server_origin), PermissionType::Notifications).grant();
    }
    QObject::connect(
        &page, &QWebEnginePage::permissionRequested, &page,
        [&page, server = server_origin](const QWebEnginePermission& permission) {
            const Asked asked = asked_for(permission.permissionType());
            if (policy_grants(asked, permission.origin(), page, server)) {
                permission.grant();
            } else {
                permission.deny();
            }
            if (asked == Asked::capture) {
                // The profile would give this answer again to the origin without asking, whatever
                // page is on top then: it holds for this request only.
                QWebEngineProfile& kept = *page.profile();
                kept.queryPermission(permission.origin(), PermissionType::MediaAudioCapture)
                    .reset();
                kept.queryPermission(permission.origin(), PermissionType::MediaVideoCapture)
                    .reset();
            }
        });
}

} // namespace travalto

#else

namespace travalto {

namespace {

Asked asked_for(QWebEnginePage::Feature feature) {
    switch (feature) {
    case QWebEnginePage::MediaAudioCapture:
    case QWebEnginePage::MediaVideoCapture:
    case QWebEnginePage::MediaAudioVideoCapture:
        return Asked::capture;
    case QWebEnginePage::Notifications:
        return Asked::notifications;
    default:
        return Asked::other;
    }
}

} // namespace

void apply_permission_policy(QWebEnginePage& page, const QString& server_origin) {
    if (server_origin != QLatin1String("null")) {
        page.setFeaturePermission(QUrl(server_origin), QWebEnginePage::Notifications,
                                  QWebEnginePage::PermissionGrantedByUser);
    }
    QObject::connect(
        &page, &QWebEnginePage::featurePermissionRequested, &page,
        [&page, server = server_origin](const QUrl& requester, QWebEnginePage::Feature feature) {
            page.setFeaturePermission(requester, feature,
                                      policy_grants(asked_for(feature), requester, page, server)
                                          ? QWebEnginePage::PermissionGrantedByUser
                                          : QWebEnginePage::PermissionDeniedByUser);
        });
}

} // namespace travalto

#endif
