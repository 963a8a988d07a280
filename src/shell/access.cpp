#include "shell/access.h"

#include "shell/shell.h"

#include <algorithm>

namespace travalto {

Result<void> check_page_operation(const QString& operation, const QString& window_label,
                                  const QString& page_origin,
                                  const std::vector<std::string>& granted_windows) {
    const std::string label = window_label.toStdString();
    if (std::find(granted_windows.begin(), granted_windows.end(), label) == granted_windows.end()) {
        return fail(QStringLiteral("Operation %1 not allowed on window %2")
                        .arg(operation, window_label)
                        .toStdString());
    }
    if (page_origin != Shell::local_origin()) {
        return fail(QStringLiteral("Operation %1 not allowed from origin %2")
                        .arg(operation, page_origin)
                        .toStdString());
    }
    return {};
}

Result<void> check_command_origin(const QString& command, const QString& page_origin,
                                  const QString& server_origin) {
    const bool opaque = page_origin == QLatin1String("null");
    if (!opaque && (page_origin == Shell::local_origin() || page_origin == server_origin)) {
        return {};
    }
    return fail(QStringLiteral("Command %1 not allowed from origin %2")
                    .arg(command, page_origin)
                    .toStdString());
}

} // namespace travalto
