#include "shell/system_opener.h"

#include "logging/log.h"

#include <QDesktopServices>

namespace travalto {

bool system_may_open(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel")) {
        return true;
    }
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

Result<void> open_with_system(const QUrl& url) {
    if (!url.isValid() || !system_may_open(url)) {
        const QString scheme = url.scheme().toLower();
        log_warn(QStringLiteral("Adresse non transmise au système : schéma %1 refusé")
                     .arg(scheme.isEmpty() ? QStringLiteral("(aucun)") : scheme));
        return fail("the system opens only http, https, mailto and tel addresses");
    }
    if (!QDesktopServices::openUrl(url)) {
        return fail("failed to open " + url.toString().toStdString());
    }
    return {};
}

} // namespace travalto
