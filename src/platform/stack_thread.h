#pragma once

#include "common/result.h"

#include <cstddef>
#include <functional>

namespace travalto {

// Runs work on a new thread with the given stack size and waits for it.
// Fails with the operating system's text when the thread cannot be created.
// The work must leave no thread_local object with a destructor behind (Qt's regular expressions,
// and through them QDir's name filters and the image plug-ins, keep one): with mingw-w64, such
// destructors run after the thread's thread-local storage is freed, at the thread's end.
Result<void> run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& work);

} // namespace travalto
