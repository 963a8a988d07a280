#include "core/clock.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <vector>

namespace travalto {
namespace {

using namespace std::chrono_literals;

QCoro::Task<std::chrono::steady_clock::duration> timed_sleep(Clock& clock,
                                                             std::chrono::milliseconds delay) {
    const auto start = std::chrono::steady_clock::now();
    co_await clock.sleep_for(delay);
    co_return std::chrono::steady_clock::now() - start;
}

// A coarse timer may fire up to 5 % early; the flows rely on waiting at least
// the time they asked for (the boot check's four seconds, the exit pause).
// Only a lower bound is checked: a loaded machine makes sleeps longer, never shorter.
TEST(SystemClock, NoSleepEndsBeforeItsTime) {
    SystemClock clock;
    const std::vector<std::chrono::milliseconds> delays{1ms,   20ms,  63ms,  200ms,
                                                        333ms, 580ms, 999ms, 1300ms};
    std::vector<QCoro::Task<std::chrono::steady_clock::duration>> sleeps;
    for (const auto delay : delays) {
        sleeps.push_back(timed_sleep(clock, delay));
    }
    for (std::size_t i = 0; i < delays.size(); ++i) {
        const auto slept = QCoro::waitFor(sleeps[i]);
        EXPECT_GE(slept, delays[i])
            << "asked " << delays[i].count() << " ms, slept "
            << std::chrono::duration<double, std::milli>(slept).count() << " ms";
    }
}

} // namespace
} // namespace travalto
