#include "app/embedded_context.h"

#include <QFile>

namespace travalto {

namespace {

QByteArray read_resource(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

AppContext build_app_context(AppConfig config) {
    QByteArray page = read_resource(QStringLiteral(":/dist/index.html"));
    page.replace("__TRAVALTO_SERVER_ORIGIN__", QByteArray::fromStdString(config.server_origin));
    page.replace("__TRAVALTO_VERSION__", QByteArray::fromStdString(config.version));

    AppContext context;
    context.config = std::move(config);
    context.assets.emplace(QStringLiteral("/index.html"), std::move(page));
    context.icon = QImage(QStringLiteral(":/icons/icon.png"))
                       .convertToFormat(QImage::Format_RGBA8888)
                       .scaled(32, 32);
    return context;
}

} // namespace travalto
