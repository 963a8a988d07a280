#include "core/clock.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

namespace travalto {

std::uint64_t Clock::now_ms() const {
    const auto since_epoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
    return since_epoch > 0 ? static_cast<std::uint64_t>(since_epoch) : 0;
}

std::chrono::system_clock::time_point SystemClock::now() const {
    return std::chrono::system_clock::now();
}

QCoro::Task<> SystemClock::sleep_for(std::chrono::milliseconds delay) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
}

} // namespace travalto
