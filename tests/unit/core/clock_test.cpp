#include "core/clock.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace travalto {
namespace {

using namespace std::chrono_literals;

QCoro::Task<std::chrono::steady_clock::duration> timed_sleep(Clock& clock,
                                                             std::chrono::milliseconds delay) {
    const auto start = std::chrono::steady_clock::now();
    const bool slept = co_await clock.sleep_for(delay);
    EXPECT_TRUE(slept);
    co_return std::chrono::steady_clock::now() - start;
}

QCoro::Task<> record_sleep(Clock& clock, std::chrono::milliseconds delay,
                           std::optional<bool>& slept) {
    slept = co_await clock.sleep_for(delay);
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

// A flow asleep when the program ends (the boot check within its first seconds) is woken with
// false and ends, rather than staying suspended with what it holds.
TEST(SystemClock, AClockThatGoesAwayEndsItsSleepsWithFalse) {
    auto clock = std::make_unique<SystemClock>();
    std::optional<bool> short_sleep;
    std::optional<bool> long_sleep;
    QCoro::Task<> short_task = record_sleep(*clock, 1ms, short_sleep);
    const QCoro::Task<> long_task = record_sleep(*clock, 1h, long_sleep);
    QCoro::waitFor(short_task);
    EXPECT_EQ(short_sleep, true);
    EXPECT_FALSE(long_sleep.has_value());

    clock.reset();
    ASSERT_TRUE(long_sleep.has_value());
    EXPECT_FALSE(*long_sleep);
}

} // namespace
} // namespace travalto
