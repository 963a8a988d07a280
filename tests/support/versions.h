#pragma once

#include "config/app_config.h"

#include <QString>

#include <string>

namespace travalto::test {

// The program's version, as the build sets it (TRAVALTO_VERSION).
inline std::string current_version() {
    return compiled_config().version;
}

// The release that the server double offers unless told otherwise: the build's next patch
// version (TRAVALTO_NEXT_VERSION).
inline std::string next_version() {
    return TRAVALTO_NEXT_VERSION;
}

// The program's first record, as it prints it on its standard output.
inline const QString started_line =
    QStringLiteral("[travalto_desktop][INFO] Travalto démarré — v") +
    QString::fromStdString(current_version());

} // namespace travalto::test
