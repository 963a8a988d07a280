#pragma once

#include "common/result.h"

#include <cstddef>
#include <functional>

namespace travalto {

// Runs work on a new thread with the given stack size and waits for it.
// Fails with the operating system's text when the thread cannot be created.
Result<void> run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& work);

} // namespace travalto
