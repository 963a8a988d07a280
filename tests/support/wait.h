#pragma once

#include <chrono>
#include <functional>

namespace travalto::test {

// Spins the event loop until the condition holds or the time is up.
bool wait_until(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Runs `action` from the event loop, then the loop until something asks the application to
// exit; gives the exit code, 99 if nothing asked within `patience`.
int exit_code_of(const std::function<void()>& action,
                 std::chrono::milliseconds patience = std::chrono::seconds(20));

} // namespace travalto::test
