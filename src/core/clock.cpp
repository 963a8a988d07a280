#include "core/clock.h"

#include <QTimer>

#include <algorithm>
#include <coroutine>

namespace travalto {

namespace {

// Starts the timer and resumes the awaiting coroutine at its timeout, or earlier from the list of
// sleepers; the connection goes with the timer, which lives in the coroutine's frame. QCoro can
// await a timer itself, but a sleeper it suspends cannot be ended when the clock goes away.
struct Timeout {
    QTimer& timer;
    std::vector<std::coroutine_handle<>>& sleepers;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) {
        sleepers.push_back(awaiting);
        QObject::connect(
            &timer, &QTimer::timeout, &timer,
            [awaiting, &sleepers = sleepers] {
                std::erase(sleepers, awaiting);
                awaiting.resume();
            },
            Qt::SingleShotConnection);
        timer.start();
    }
    void await_resume() const noexcept {}
};

} // namespace

std::uint64_t Clock::now_ms() const {
    const auto since_epoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
    return since_epoch > 0 ? static_cast<std::uint64_t>(since_epoch) : 0;
}

std::chrono::system_clock::time_point SystemClock::now() const {
    return std::chrono::system_clock::now();
}

SystemClock::~SystemClock() {
    ending_ = true;
    while (!sleepers_.empty()) {
        const std::coroutine_handle<> sleeper = sleepers_.back();
        sleepers_.pop_back();
        sleeper.resume();
    }
}

QCoro::Task<bool> SystemClock::sleep_for(std::chrono::milliseconds delay) {
    // A precise timer may still fire a fraction of a millisecond early where the system counts
    // timers in whole milliseconds (Windows): what is left is slept again.
    using namespace std::chrono;
    const steady_clock::time_point until = steady_clock::now() + delay;
    for (milliseconds left = delay; left > 0ms && !ending_;
         left = ceil<milliseconds>(until - steady_clock::now())) {
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        timer.setInterval(left);
        co_await Timeout{timer, sleepers_};
    }
    co_return !ending_;
}

} // namespace travalto
