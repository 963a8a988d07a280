/*
 * Loads bundled scripts by name from the Qt resources; one that cannot be opened ends the process,
 * so callers have no error to handle.
 */
#include "shell/page_script.h"

#include "core/fatal.h"

#include <QFile>

namespace travalto {

QString resource_text(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail_fast("missing resource " + path.toStdString());
    }
    return QString::fromUtf8(file.readAll());
}

PageScript page_script(const QString& name) {
    return {name,
            resource_text(QStringLiteral(":/travalto/scripts/") + name + QStringLiteral(".js"))};
}

} // namespace travalto
