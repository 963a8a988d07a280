#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <vector>

namespace travalto {

// The time of day and the delays of the program's flows, asked of one object so
// that tests can move time by hand instead of waiting for it.
class Clock {
public:
    virtual ~Clock() = default;

    virtual std::chrono::system_clock::time_point now() const = 0;

    // Resumes on the calling thread's event loop once `delay` has passed, never earlier, with
    // true; or with false as soon as the clock goes away first, as the program ends: the flow
    // that slept stops there, and nothing of it is left suspended.
    virtual QCoro::Task<bool> sleep_for(std::chrono::milliseconds delay) = 0;

    // Milliseconds since the epoch (0 for a time before it).
    std::uint64_t now_ms() const;
};

// The real time; delays run on precise timers, which do not fire ahead of time
// as coarse ones may (by up to 5 %).
class SystemClock final : public Clock {
public:
    SystemClock() = default;
    SystemClock(const SystemClock&) = delete;
    SystemClock& operator=(const SystemClock&) = delete;
    ~SystemClock() override;

    std::chrono::system_clock::time_point now() const override;
    QCoro::Task<bool> sleep_for(std::chrono::milliseconds delay) override;

private:
    std::vector<std::coroutine_handle<>> sleepers_;
    bool ending_ = false;
};

} // namespace travalto
