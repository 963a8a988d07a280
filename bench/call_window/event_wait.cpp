/*
 * Runs Qt's event loop between checks of a condition; the 10 ms timer wakes the loop, so that
 * condition and deadline are checked even when nothing else happens.
 */
#include "event_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace travalto::bench {

bool spin_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    QTimer tick;
    tick.start(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
    return true;
}

} // namespace travalto::bench
