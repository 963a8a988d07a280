/*
 * Runs the installer through start_detached with "/S" as its only argument.
 */
#include "platform/installer_start.h"

#include "platform/detached_start.h"

namespace travalto {

std::optional<QString> start_silent_installer(const QString& path) {
    return start_detached(path, {QStringLiteral("/S")});
}

} // namespace travalto
