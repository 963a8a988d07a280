/*
 * Starts a program detached through QProcess and returns nothing on success or the error text on
 * failure.
 */
#include "platform/detached_start.h"

#include <QProcess>

namespace travalto {

std::optional<QString> start_detached(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Called on an object rather than as the static function, so that the reason for a failure can
    // be read from it.
    if (!process.startDetached()) {
        return process.errorString();
    }
    return std::nullopt;
}

} // namespace travalto
