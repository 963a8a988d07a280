/*
 * Starts programs, reads what /proc says of processes and kills whole process trees.
 * process_stat() parses one process, all_processes() applies it to the numeric entries of /proc,
 * and descendants() links the results by parent pid. A process can exit between two reads, so the
 * readers answer with nothing, zero or a fallback name. adopt_orphans() has to come before helpers
 * detach, or they get another parent and drop out of the tree.
 */
#include "process_tree.h"

#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

extern char** environ;

namespace travalto::bench {

namespace {

// Never blocks: waitpid() gives 0 while the remaining children still run and -1 when there are
// none, and both end the loop. It takes the exit status of any child, not just of chosen ones.
void reap() {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

} // namespace

namespace {

// The fields of /proc/<pid>/smaps_rollup, in KiB.
std::map<std::string, long> memory_rollup(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::map<std::string, long> fields;
    std::string key;
    long value = 0;
    while (file >> key) {
        // The first line starts with an address range, which has no trailing colon, so it is
        // skipped; a line such as "Pss: 1234 kB" stores 1234 under "Pss:", colon included.
        if (key.ends_with(':') && file >> value) {
            fields[key] = value;
        }
        // A value that is not a number sets the fail state, and ignore() would then skip nothing.
        file.clear();
        file.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return fields;
}

} // namespace

ProcessMemory process_memory(pid_t pid) {
    // Indexing a missing key inserts 0, which is how an unreadable or vanished file becomes zero
    // memory.
    auto fields = memory_rollup(pid);
    return {fields["Pss:"], fields["Pss_Anon:"]};
}

long pss_kib(pid_t pid) {
    return process_memory(pid).pss_kib;
}

long ticks_per_second() {
    return sysconf(_SC_CLK_TCK);
}

// The command name may hold spaces and parentheses: the fields follow the last ')'.
std::optional<ProcessStat> process_stat(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) {
        return std::nullopt;
    }
    const auto close = line.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    long long group = 0;
    ProcessStat stat{pid};
    rest >> state >> stat.ppid >> group >> stat.session;
    std::string skipped;
    // After state, parent, group and session (fields 3 to 6), fields 7 to 13 are dropped so that
    // the next read is utime, field 14; dropping 18 to 21 likewise leads to the start time, field
    // 22.
    for (int field = 7; field <= 13; ++field) {
        rest >> skipped;
    }
    long long utime = 0, stime = 0, cutime = 0, cstime = 0;
    rest >> utime >> stime >> cutime >> cstime;
    for (int field = 18; field <= 21; ++field) {
        rest >> skipped;
    }
    rest >> stat.started;
    if (!rest || state == 'Z') {
        return std::nullopt;
    }
    stat.cpu_ticks = utime + stime + cutime + cstime;
    return stat;
}

std::vector<ProcessStat> all_processes() {
    std::vector<ProcessStat> found;
    DIR* proc = opendir("/proc");
    if (!proc) {
        return found;
    }
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // A name like "self" stops strtol() at its first letter and is skipped, as is a name with
        // text after its digits.
        if (*end != '\0' || pid <= 0) {
            continue;
        }
        if (const auto stat = process_stat(static_cast<pid_t>(pid))) {
            found.push_back(*stat);
        }
    }
    closedir(proc);
    return found;
}

// Chromium rewrites its command line into one space-separated string: split on both.
std::string process_kind(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream file(proc + "/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::replace(all.begin(), all.end(), '\0', ' ');
    std::istringstream words(all);
    std::string word;
    std::string type;
    std::string sub_type;
    while (words >> word) {
        if (word.starts_with("--type=")) {
            type = word.substr(7);
        } else if (word.starts_with("--utility-sub-type=")) {
            sub_type = word.substr(19);
        }
    }
    if (!type.empty()) {
        return sub_type.empty() ? type : type + " " + sub_type;
    }
    std::error_code error;
    const auto exe = std::filesystem::read_symlink(proc + "/exe", error);
    return "main " + (error ? std::string("?") : exe.filename().string());
}

bool adopt_orphans() {
    return prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
}

pid_t spawn(const Launch& launch) {
    std::map<std::string, std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const auto eq = text.find('=');
        if (eq != std::string::npos) {
            env[text.substr(0, eq)] = text.substr(eq + 1);
        }
    }
    for (const auto& [key, value] : launch.env) {
        env[key] = value;
    }
    std::vector<std::string> env_text;
    for (const auto& [key, value] : env) {
        env_text.push_back(key + "=" + value);
    }
    // All strings are stored before a pointer to them is taken, since a growing vector would move
    // them and leave the pointers dangling.
    std::vector<char*> envp;
    for (auto& text : env_text) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> argv_text{launch.program};
    argv_text.insert(argv_text.end(), launch.args.begin(), launch.args.end());
    std::vector<char*> argv;
    for (auto& text : argv_text) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int out = open(launch.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            close(out);
        }
        // execve() does not search PATH, so the program must be given with its path. It returns
        // only on failure; the parent has a valid pid by then and sees just the exit status 127.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

std::vector<Member> descendants() {
    const auto processes = all_processes();
    std::set<pid_t> tree{getpid()};
    std::vector<Member> members;
    // Passes repeat because a child may be listed before its parent: with 50 (parent 60) ahead of
    // 60 (parent this process), the first pass adds 60, the second 50, and the third adds nothing
    // and ends the loop.
    bool grew = true;
    while (grew) {
        grew = false;
        for (const auto& process : processes) {
            if (tree.contains(process.ppid) && !tree.contains(process.pid)) {
                tree.insert(process.pid);
                members.push_back({process.pid, process_kind(process.pid), pss_kib(process.pid),
                                   process.started, process.cpu_ticks});
                grew = true;
            }
        }
    }
    return members;
}

int open_fds(pid_t pid) {
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator entry("/proc/" + std::to_string(pid) + "/fd", error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        ++count;
    }
    return count;
}

int threads(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    int value = 0;
    while (file >> key) {
        if (key == "Threads:") {
            file >> value;
            return value;
        }
        file.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return 0;
}

void kill_descendants() {
    for (int round = 0; round < 500; ++round) {
        // After adopt_orphans(), killing a parent hands its children to this process, so each
        // round reaps what the last one killed and lists the tree anew. It gives up after 500
        // rounds, about 5 seconds of sleeping.
        reap();
        const auto members = descendants();
        if (members.empty()) {
            return;
        }
        for (const auto& member : members) {
            kill(member.pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace travalto::bench
