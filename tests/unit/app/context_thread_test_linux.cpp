// The embedded context is built on a short-lived thread of its own. Whatever runs there must
// leave no thread_local destructor behind: with mingw-w64 such destructors run after the thread's
// thread-local storage is freed. On Windows, decoding the icon there (the image plug-ins list
// their folder through a regular expression, which keeps one) left a lock of the threads library
// held, and the program hung at its end. The C library's registrations are counted here.
#include "app/embedded_context.h"
#include "config/app_config.h"
#include "platform/stack_thread.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <optional>

namespace {

std::atomic<int> thread_exit_destructors{0};

} // namespace

extern "C" int __cxa_thread_atexit_impl(void (*destructor)(void*), void* object, void* dso) {
    thread_exit_destructors.fetch_add(1);
    using Register = int (*)(void (*)(void*), void*, void*);
    static const auto next =
        reinterpret_cast<Register>(dlsym(RTLD_NEXT, "__cxa_thread_atexit_impl"));
    return next(destructor, object, dso);
}

namespace travalto {
namespace {

TEST(ContextThread, LeavesNoThreadExitDestructorBehind) {
    // A regular expression matched on such a thread registers one: the counter is wired.
    const int before_probe = thread_exit_destructors.load();
    ASSERT_TRUE(run_on_thread_with_stack(1 << 20, [] {
        const QRegularExpression digits(QStringLiteral("[0-9]+"));
        (void)digits.match(QStringLiteral("x 42"));
    }));
    ASSERT_EQ(thread_exit_destructors.load(), before_probe + 1);

    std::optional<AppContext> context;
    const int before = thread_exit_destructors.load();
    ASSERT_TRUE(run_on_thread_with_stack(8 * 1024 * 1024,
                                         [&] { context = build_app_context(compiled_config()); }));
    EXPECT_EQ(thread_exit_destructors.load(), before);
    EXPECT_FALSE(context->icon_png.isEmpty());
}

} // namespace
} // namespace travalto
