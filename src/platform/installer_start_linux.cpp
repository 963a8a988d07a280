#include "platform/installer_start.h"

#include <QFile>

#include <cstring>

#include <spawn.h>

extern char** environ;

namespace travalto {

// posix_spawn rather than a fork: its child runs no code of this process before the exec. A
// forked child of this many-threaded process would (Qt's own detached start runs Qt code there),
// and could wait for ever on a lock that another thread held at the fork.
std::optional<QString> start_silent_installer(const QString& path) {
    const QByteArray program = QFile::encodeName(path);
    char silent[] = "/S";
    char* const arguments[] = {const_cast<char*>(program.constData()), silent, nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: the installer outlives the program and whatever ends its group.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int failed =
        posix_spawn(&pid, program.constData(), nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        return QString::fromLocal8Bit(std::strerror(failed));
    }
    return std::nullopt;
}

} // namespace travalto
