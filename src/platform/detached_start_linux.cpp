#include "platform/detached_start.h"

#include <QFile>

#include <cstring>
#include <vector>

#include <spawn.h>

extern char** environ;

namespace travalto {

// posix_spawn rather than a fork: its child runs no code of this process before the exec. A
// forked child of this many-threaded process would (Qt's own detached start runs Qt code there),
// and could wait for ever on a lock that another thread held at the fork.
std::optional<QString> start_detached(const QString& program, const QStringList& arguments) {
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& argument : arguments) {
        words.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: it outlives this process and whatever ends this process's group.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv.front(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        return QString::fromLocal8Bit(std::strerror(failed));
    }
    return std::nullopt;
}

} // namespace travalto
