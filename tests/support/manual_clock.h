#pragma once

#include "core/clock.h"

#include <QObject>

#include <coroutine>
#include <map>
#include <vector>

namespace travalto::test {

// A clock that moves only when the test says so. Sleepers resume inside
// advance(), earliest deadline first, each seeing now() at its own deadline.
class ManualClock final : public QObject, public Clock {
    Q_OBJECT
public:
    // 2026-12-15 09:00:00 UTC unless told otherwise.
    explicit ManualClock(
        std::chrono::system_clock::time_point start =
            std::chrono::system_clock::time_point(std::chrono::seconds(1797325200)));
    // As the program's clock does: the sleepers still waiting wake with false, and their flows end.
    ~ManualClock() override;

    std::chrono::system_clock::time_point now() const override { return now_; }
    QCoro::Task<bool> sleep_for(std::chrono::milliseconds delay) override;

    void advance(std::chrono::milliseconds by);
    // Sets the time of day as a user or the network time service does (an hour back, a day
    // forward): sleepers keep the time they still had to wait, as the system's timers do.
    void jump(std::chrono::milliseconds by) { now_ += by; }

    // The delays of the sleepers still waiting, earliest deadline first.
    std::vector<std::chrono::milliseconds> sleepers() const;

    // Runs the event loop until a sleeper asked for `delay` is waiting (false: none within 20 s).
    bool wait_for_sleeper(std::chrono::milliseconds delay);

signals:
    void sleep_started(std::chrono::milliseconds delay);

private:
    struct Sleeper {
        std::chrono::milliseconds delay;
        std::coroutine_handle<> resume;
    };

    struct Wait {
        ManualClock* clock;
        std::chrono::milliseconds delay;
        bool await_ready() const noexcept { return delay <= std::chrono::milliseconds::zero(); }
        void await_suspend(std::coroutine_handle<> waiting);
        void await_resume() const noexcept {}
    };

    std::chrono::system_clock::time_point now_;
    bool ending_ = false;
    std::chrono::milliseconds elapsed_{0}; // advanced time, which jumps leave alone
    std::multimap<std::chrono::milliseconds, Sleeper> sleepers_; // by elapsed time at their end
};

} // namespace travalto::test
