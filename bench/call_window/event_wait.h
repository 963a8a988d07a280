#pragma once

#include <chrono>
#include <functional>

namespace travalto::bench {

// Runs the event loop until the condition holds; false when the time is up. Waits for events
// instead of polling, so that no sleep delays the events being timed.
bool spin_until(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(20));

} // namespace travalto::bench
