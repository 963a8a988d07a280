#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>

namespace travalto {

// The time of day and the delays of the program's flows, asked of one object so
// that tests can move time by hand instead of waiting for it.
class Clock {
public:
    virtual ~Clock() = default;

    virtual std::chrono::system_clock::time_point now() const = 0;

    // Resumes on the calling thread's event loop once `delay` has passed, never earlier.
    virtual QCoro::Task<> sleep_for(std::chrono::milliseconds delay) = 0;

    // Milliseconds since the epoch (0 for a time before it).
    std::uint64_t now_ms() const;
};

// The real time; delays run on precise timers, which do not fire ahead of time
// as coarse ones may (by up to 5 %).
class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override;
    QCoro::Task<> sleep_for(std::chrono::milliseconds delay) override;
};

} // namespace travalto
