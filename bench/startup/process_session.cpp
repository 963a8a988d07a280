/*
 * Tracks and ends the processes of one session by reading /proc again on each call, so no list of
 * pids is kept between calls. Membership rests on the session id matching leader_, and a zombie
 * counts as gone because process_stat() gives nothing for it.
 */
#include "process_session.h"

#include "process_tree.h"

#include <csignal>
#include <sys/wait.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace travalto::bench {

namespace {

std::vector<pid_t> session_members(pid_t session) {
    std::vector<pid_t> members;
    for (const ProcessStat& process : all_processes()) {
        if (process.session == session) {
            members.push_back(process.pid);
        }
    }
    return members;
}

bool alive(pid_t pid) {
    return process_stat(pid).has_value();
}

} // namespace

std::vector<pid_t> ProcessSession::members() const {
    return session_members(leader_);
}

bool ProcessSession::contains(pid_t pid) const {
    const auto stat = process_stat(pid);
    return stat && stat->session == leader_;
}

std::set<pid_t> ProcessSession::renderers() const {
    std::set<pid_t> found;
    for (const pid_t pid : session_members(leader_)) {
        if (process_kind(pid) == "renderer") {
            found.insert(pid);
        }
    }
    return found;
}

bool ProcessSession::wait_until_gone(const std::set<pid_t>& pids,
                                     std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // An empty set counts as gone at once, even with a zero timeout.
    while (std::any_of(pids.begin(), pids.end(), alive)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void ProcessSession::kill_all() {
    for (int round = 0; round < 500; ++round) {
        // Collected each round, since a killed leader stays a zombie until its parent waits for
        // it.
        waitpid(leader_, nullptr, WNOHANG);
        // Listed afresh each round to catch a process forked after the previous listing; 500
        // rounds with 10 ms sleeps bound this at roughly 5 seconds.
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
