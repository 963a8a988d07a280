#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace travalto::bench {

// Makes this process the reaper of its orphaned descendants, so that helper
// processes that detach themselves (double fork) stay in the tree we measure.
bool adopt_orphans();

struct Launch {
    std::string program;
    std::vector<std::string> args;
    std::map<std::string, std::string> env; // set or replaced over this process's environment
    std::string output_file;                // standard output and error
};

// Starts the program in a session of its own; returns its pid or -1.
pid_t spawn(const Launch& launch);

struct Member {
    pid_t pid = 0;
    std::string kind; // the Chromium process type, or the executable's name
    long pss_kib = 0;
    long long started = 0;   // clock ticks since boot
    long long cpu_ticks = 0; // user and system time, its own and that of its reaped children
};

// Clock ticks per second of the start times and CPU times below.
long ticks_per_second();

// What /proc/<pid>/stat says of a living process (not a zombie).
struct ProcessStat {
    pid_t pid = 0;
    pid_t ppid = 0;
    pid_t session = 0;
    long long started = 0;   // clock ticks since boot
    long long cpu_ticks = 0; // user and system time, its own and that of its reaped children
};
std::optional<ProcessStat> process_stat(pid_t pid);
// Every living process of the machine.
std::vector<ProcessStat> all_processes();

// The Chromium process type ("renderer", "utility network.mojom.NetworkService"), or "main "
// and the executable's name.
std::string process_kind(pid_t pid);

// Every living descendant of this process, with its proportional set size.
std::vector<Member> descendants();

// Proportional set size, and its anonymous part (heaps and stacks, shared only with the
// processes of the same fork family, so no other program changes it as it does the libraries'
// pages), read at once; 0 once the process is gone.
struct ProcessMemory {
    long pss_kib = 0;
    long anonymous_kib = 0;
};
ProcessMemory process_memory(pid_t pid);
long pss_kib(pid_t pid);

// Open file descriptors and threads of a process (0 once it is gone).
int open_fds(pid_t pid);
int threads(pid_t pid);

// Kills every descendant and waits until all are gone and reaped.
void kill_descendants();

} // namespace travalto::bench
