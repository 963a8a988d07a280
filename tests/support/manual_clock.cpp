#include "support/manual_clock.h"

#include "support/wait.h"

#include <algorithm>

namespace travalto::test {

ManualClock::ManualClock(std::chrono::system_clock::time_point start)
    : now_(start) {}

void ManualClock::Wait::await_suspend(std::coroutine_handle<> waiting) {
    clock->sleepers_.emplace(clock->elapsed_ + delay, Sleeper{delay, waiting});
    emit clock->sleep_started(delay);
}

ManualClock::~ManualClock() {
    ending_ = true;
    while (!sleepers_.empty()) {
        const std::coroutine_handle<> resume = sleepers_.begin()->second.resume;
        sleepers_.erase(sleepers_.begin());
        resume.resume();
    }
}

QCoro::Task<bool> ManualClock::sleep_for(std::chrono::milliseconds delay) {
    if (ending_) {
        co_return false;
    }
    co_await Wait{this, delay};
    co_return !ending_;
}

void ManualClock::advance(std::chrono::milliseconds by) {
    const auto target = elapsed_ + by;
    // A resumed sleeper may start another sleep: take them one at a time.
    while (!sleepers_.empty() && sleepers_.begin()->first <= target) {
        const auto due = sleepers_.begin();
        if (due->first > elapsed_) {
            now_ += due->first - elapsed_;
            elapsed_ = due->first;
        }
        const std::coroutine_handle<> resume = due->second.resume;
        sleepers_.erase(due);
        resume.resume();
    }
    now_ += target - elapsed_;
    elapsed_ = target;
}

std::vector<std::chrono::milliseconds> ManualClock::sleepers() const {
    std::vector<std::chrono::milliseconds> delays;
    for (const auto& [deadline, sleeper] : sleepers_) {
        delays.push_back(sleeper.delay);
    }
    return delays;
}

bool ManualClock::wait_for_sleeper(std::chrono::milliseconds delay) {
    return wait_until([&] {
        const auto delays = sleepers();
        return std::find(delays.begin(), delays.end(), delay) != delays.end();
    });
}

} // namespace travalto::test
