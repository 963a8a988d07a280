#include "shell/navigation_rule.h"

#include "shell/access.h"
#include "shell/asset_scheme.h"

namespace travalto {

namespace {

// The schemes the engine loads itself; any other goes to the system's handlers.
bool engine_loads(const QString& scheme) {
    static const QStringList schemes = {QStringLiteral("http"),  QStringLiteral("https"),
                                        QStringLiteral("about"), QStringLiteral("data"),
                                        QStringLiteral("blob"),  QLatin1String(asset_scheme)};
    return schemes.contains(scheme);
}

bool is_web(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

NavigationOutcome judge_navigation(const Navigation& navigation, const QStringList& origins) {
    const QUrl& url = navigation.url;
    const QString scheme = url.scheme().toLower();
    if (!engine_loads(scheme)) {
        const bool mail_or_phone =
            scheme == QLatin1String("mailto") || scheme == QLatin1String("tel");
        return mail_or_phone && navigation.clicked ? NavigationOutcome::open_with_system
                                                   : NavigationOutcome::refuse;
    }
    if (navigation.redirected && scheme == QLatin1String(asset_scheme)) {
        return NavigationOutcome::refuse;
    }
    if (!navigation.top_level) {
        return NavigationOutcome::follow;
    }
    if (url.matches(QUrl(QStringLiteral("about:blank")), QUrl::RemoveFragment)) {
        return NavigationOutcome::follow;
    }
    if (origins.contains(url_origin(url))) {
        return NavigationOutcome::follow;
    }
    if (is_web(scheme) && navigation.clicked && !url.host().isEmpty()) {
        return NavigationOutcome::open_with_system;
    }
    return NavigationOutcome::refuse;
}

QString navigation_target_text(const QUrl& url) {
    const QString origin = url_origin(url);
    if (origin != QLatin1String("null")) {
        return origin;
    }
    return url.scheme().toLower() + QLatin1Char(':');
}

} // namespace travalto
