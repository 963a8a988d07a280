#pragma once

#include <chrono>
#include <functional>

namespace travalto::test {

// Spins the event loop until the condition holds or the time is up.
bool wait_until(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(20));

} // namespace travalto::test
