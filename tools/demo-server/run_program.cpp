/*
 * Spawns a program with its output sent into a pipe, collects that output and turns the exit
 * status into a Result. `argv` must hold at least the program name.
 */
#include "run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace travalto {

Result<void> run_program(const std::vector<std::string>& argv) {
    int pipe_fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copies made by dup2 on
    // 1 and 2 stay open.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        return fail(std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);

    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);

    pid_t pid = 0;
    const int spawn_error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds a write end, read() would never report the end of the output.
    close(pipe_fds[1]);
    if (spawn_error != 0) {
        close(pipe_fds[0]);
        return fail(argv[0] + ": " + std::strerror(spawn_error));
    }

    // Drained before waitpid(), because a child facing a full pipe blocks and would never exit.
    std::string output;
    char buffer[4096];
    while (true) {
        const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipe_fds[0]);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program killed by a signal counts as failed too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return fail(argv[0] + " failed: " + output);
    }
    return {};
}

} // namespace travalto
