/*
 * Finds, watches and kills the processes of one Linux session by reading /proc. The session id in
 * leader_ ties it together: session_members() runs state_of() on each numeric entry of /proc, and
 * renderers() and kill_all() work on the list it returns. Nothing is cached, so an answer is a
 * snapshot and a process may exit before its pid is used. Zombies count as gone, except in
 * contains().
 */
#include "chromium_session.h"

#include <csignal>
#include <dirent.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace travalto::bench {

namespace {

struct ProcessState {
    char state = 0;
    pid_t session = 0;
};

// Fields 3 and 6 of /proc/<pid>/stat; they follow the last ')' (the name may hold one).
std::optional<ProcessState> state_of(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) {
        return std::nullopt;
    }
    // For "42 (a) b) S 1 42 42 0" the rest is " S 1 42 42 0": state S, parent 1, group 42, session
    // 42.
    const auto close = line.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream rest(line.substr(close + 1));
    ProcessState found;
    long ppid = 0;
    long group = 0;
    long session = 0;
    rest >> found.state >> ppid >> group >> session;
    found.session = static_cast<pid_t>(session);
    return found;
}

bool alive(pid_t pid) {
    // A zombie keeps its /proc entry until its parent reaps it; counted as alive, it would hold
    // wait_until_gone() until the timeout.
    const auto state = state_of(pid);
    return state && state->state != 'Z';
}

std::vector<pid_t> session_members(pid_t session) {
    std::vector<pid_t> members;
    DIR* proc = opendir("/proc");
    if (!proc) {
        return members;
    }
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // For "self" strtol stops at the 's', so the entry is skipped; "1234" is read up to its
        // end.
        if (*end != '\0' || pid <= 0) {
            continue;
        }
        const auto state = state_of(static_cast<pid_t>(pid));
        if (state && state->session == session && state->state != 'Z') {
            members.push_back(static_cast<pid_t>(pid));
        }
    }
    closedir(proc);
    return members;
}

// Chromium rewrites its command line into one space-separated string: look for the word.
bool is_renderer(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::replace(all.begin(), all.end(), '\0', ' ');
    std::istringstream words(all);
    std::string word;
    while (words >> word) {
        if (word == "--type=renderer") {
            return true;
        }
    }
    return false;
}

} // namespace

bool ChromiumSession::contains(pid_t pid) const {
    const auto state = state_of(pid);
    return state && state->session == leader_;
}

std::set<pid_t> ChromiumSession::renderers() const {
    std::set<pid_t> found;
    for (const pid_t pid : session_members(leader_)) {
        if (is_renderer(pid)) {
            found.insert(pid);
        }
    }
    return found;
}

bool ChromiumSession::wait_until_gone(const std::set<pid_t>& pids,
                                      std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Tested before the deadline, so an empty set gives true at once, even with a zero timeout.
    while (std::any_of(pids.begin(), pids.end(), alive)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void ChromiumSession::kill_all() {
    // A member may fork between the scan and its kill, so the scan is repeated until it finds
    // nobody, for at most 500 rounds.
    for (int round = 0; round < 500; ++round) {
        // Reaps the leader if it is an ended child of this process; WNOHANG keeps the call from
        // blocking while it still runs.
        waitpid(leader_, nullptr, WNOHANG);
        const auto members = session_members(leader_);
        if (members.empty()) {
            return;
        }
        for (const pid_t pid : members) {
            kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace travalto::bench
