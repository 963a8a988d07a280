#include "platform/stack_thread.h"

#include <cstring>
#include <string>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace travalto {

namespace {

#ifdef _WIN32
unsigned __stdcall thread_entry(void* work) {
    (*static_cast<const std::function<void()>*>(work))();
    return 0;
}
#else
void* thread_entry(void* work) {
    (*static_cast<const std::function<void()>*>(work))();
    return nullptr;
}
#endif

} // namespace

Result<void> run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& work) {
    void* argument = const_cast<std::function<void()>*>(&work);
#ifdef _WIN32
    const uintptr_t handle = _beginthreadex(nullptr, static_cast<unsigned>(stack_bytes),
                                            thread_entry, argument, 0, nullptr);
    if (handle == 0) {
        return fail(std::strerror(errno));
    }
    WaitForSingleObject(reinterpret_cast<HANDLE>(handle), INFINITE);
    CloseHandle(reinterpret_cast<HANDLE>(handle));
#else
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int error = pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread{};
    if (error == 0) {
        error = pthread_create(&thread, &attributes, thread_entry, argument);
    }
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        return fail(std::strerror(error));
    }
    pthread_join(thread, nullptr);
#endif
    return {};
}

} // namespace travalto
