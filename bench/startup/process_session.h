#pragma once

#include <sys/types.h>

#include <chrono>
#include <set>
#include <vector>

namespace travalto::bench {

// The processes of a browser started in a session of its own (spawn() calls setsid()): every
// member of that session, whoever became its parent after a helper detached itself.
class ProcessSession {
public:
    explicit ProcessSession(pid_t leader)
        : leader_(leader) {}

    pid_t leader() const { return leader_; }
    bool contains(pid_t pid) const;
    // Every living member.
    std::vector<pid_t> members() const;
    // Living members started with `--type=renderer`.
    std::set<pid_t> renderers() const;
    // True once none of these processes is alive any more; false when the time ran out.
    static bool wait_until_gone(const std::set<pid_t>& pids, std::chrono::milliseconds timeout);
    // Kills every member and waits until all are gone; reaps the leader.
    void kill_all();

private:
    pid_t leader_;
};

} // namespace travalto::bench
