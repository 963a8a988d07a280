#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <cstdint>

namespace travalto {

class Clock;

// Gives the allocator's free memory back to the system once page traffic has stopped: a page
// that floods the bridge leaves the live heap as it was, but the freed pages resident (100,000
// calls took the process from 147 MB to 1,178 MB). Waits on the shell's clock.
class IdleMemoryTrim : public QObject {
    Q_OBJECT
public:
    // How long the traffic must have stopped.
    static constexpr std::chrono::seconds quiet_period{5};

    IdleMemoryTrim(Clock& clock, QObject* parent);

    // A page has called: the memory goes back once quiet_period has passed without a call.
    void traffic();

signals:
    // The memory has been given back, after a quiet period.
    void given_back();

private:
    QCoro::Task<> give_back_once_quiet();

    Clock& clock_;
    std::uint64_t calls_ = 0;
    bool waiting_ = false;
};

} // namespace travalto
