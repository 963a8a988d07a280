#include "core/clock.h"

#include <QTimer>

#include <coroutine>

namespace travalto {

namespace {

// Starts the timer and resumes the awaiting coroutine at its timeout; the connection goes with
// the timer, which lives in the coroutine's frame. (QTimer::timeout is a private signal, which
// QCoro's signal awaiter cannot take.)
struct Timeout {
    QTimer& timer;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) {
        QObject::connect(
            &timer, &QTimer::timeout, &timer, [awaiting] { awaiting.resume(); },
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

QCoro::Task<> SystemClock::sleep_for(std::chrono::milliseconds delay) {
    // A precise timer may still fire a fraction of a millisecond early where the system counts
    // timers in whole milliseconds (Windows): what is left is slept again.
    using namespace std::chrono;
    const steady_clock::time_point until = steady_clock::now() + delay;
    for (milliseconds left = delay; left > 0ms;
         left = ceil<milliseconds>(until - steady_clock::now())) {
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        timer.setInterval(left);
        co_await Timeout{timer};
    }
}

} // namespace travalto
