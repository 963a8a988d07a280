/*
 * Assembles the context from Qt resources and the given configuration, whose origin and version
 * replace the placeholders in the page.
 */
#include "app/embedded_context.h"

#include <QFile>

namespace travalto {

namespace {

QByteArray read_resource(const QString& path) {
    QFile file(path);
    // A resource that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

AppContext build_app_context(AppConfig config) {
    QByteArray page = read_resource(QStringLiteral(":/dist/index.html"));
    page.replace("__TRAVALTO_SERVER_ORIGIN__", QByteArray::fromStdString(config.server_origin));
    page.replace("__TRAVALTO_VERSION__", QByteArray::fromStdString(config.version));

    AppContext context;
    // Moved only now, as the replacements above still read it.
    context.config = std::move(config);
    context.assets.emplace(QStringLiteral("/index.html"), std::move(page));
    context.icon_png = read_resource(QStringLiteral(":/icons/icon.png"));
    return context;
}

} // namespace travalto
