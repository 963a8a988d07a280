#pragma once

#include <chrono>
#include <functional>

namespace travalto::test {

// Spins the event loop until the condition holds or the time is up.
bool wait_until(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Spins the event loop for a while.
void spin_for(std::chrono::milliseconds duration);

} // namespace travalto::test
