#include "platform/crash_handler.h"

#include "platform/crash_handler_files.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>

namespace travalto {

namespace {

constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int max_frames = 64;
constexpr std::size_t path_capacity = 4096;
constexpr std::size_t alternate_stack_bytes = 64 * 1024;

// Everything the handler uses, made at install: it then only copies, formats digits and calls
// the async-signal-safe functions of POSIX (and backtrace, loaded once beforehand).
struct sigaction previous_actions[std::size(fatal_signals)];
char report_path[path_capacity]; // <folder>/<product>-crash-, the stamp and ".txt" added at a crash
std::size_t report_prefix_length = 0;
char note_path[path_capacity];
std::atomic<long> writing_thread{0};
alignas(16) char alternate_stack[alternate_stack_bytes];

const char* signal_name(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    }
    return "?";
}

void write_all(int fd, const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void write_text(int fd, const char* text) {
    write_all(fd, text, std::strlen(text));
}

int open_for_writing(const char* path) {
    return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

void write_signal_and_frames(int fd, const char* name, void* const* frames, int frame_count) {
    write_text(fd, "signal ");
    write_text(fd, name);
    write_text(fd, "\n");
    backtrace_symbols_fd(frames, frame_count, fd);
}

// Standard error may be a pipe that no one reads any more: its SIGPIPE must not end the process
// before the crash's own signal does.
void write_to_standard_error(const char* name, void* const* frames, int frame_count) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ::sigaction(SIGPIPE, &ignore, &before);
    write_signal_and_frames(STDERR_FILENO, name, frames, frame_count);
    ::sigaction(SIGPIPE, &before, nullptr);
}

void write_report(int signal) {
    const char* name = signal_name(signal);
    void* frames[max_frames];
    const int frame_count = backtrace(frames, max_frames);

    if (report_prefix_length > 0) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const CrashStamp stamp = crash_stamp(static_cast<std::int64_t>(now.tv_sec));
        char* end = report_path + report_prefix_length;
        std::memcpy(end, stamp.text, sizeof stamp.text - 1);
        std::memcpy(end + sizeof stamp.text - 1, ".txt", 5);
        if (const int report = open_for_writing(report_path); report >= 0) {
            write_signal_and_frames(report, name, frames, frame_count);
            ::close(report);
        }
        // After the report: the next start names only a crash whose report is complete.
        if (const int note = open_for_writing(note_path); note >= 0) {
            write_text(note, "signal ");
            write_text(note, name);
            ::close(note);
        }
    }
    write_to_standard_error(name, frames, frame_count);
}

void restore_previous_action(int signal) {
    for (std::size_t i = 0; i < std::size(fatal_signals); ++i) {
        if (fatal_signals[i] == signal) {
            ::sigaction(signal, &previous_actions[i], nullptr);
        }
    }
}

void on_fatal_signal(int signal, siginfo_t* info, void*) {
    const int saved_errno = errno;
    const long thread = ::syscall(SYS_gettid);
    long no_one = 0;
    if (writing_thread.compare_exchange_strong(no_one, thread)) {
        write_report(signal);
    } else if (no_one != thread) {
        // Another thread is writing its report and then ends the process: wait for that, a
        // bounded while, rather than end it half written.
        timespec pause{0, 100'000'000};
        for (int waits = 0; waits < 100; ++waits) {
            ::nanosleep(&pause, nullptr);
        }
    }
    restore_previous_action(signal);
    // A fault of the processor comes again as the instruction runs again; a signal that was sent
    // (kill, raise, abort) is sent again. Either now meets the earlier action.
    if (info->si_code <= 0) {
        ::raise(signal);
    }
    errno = saved_errno;
}

bool copy_path(char (&out)[path_capacity], const std::string& path) {
    if (path.size() + 32 > path_capacity) {
        return false;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

void use_alternate_stack() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) {
        return; // one is there already (a sanitizer's): the handler runs on it
    }
    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    ::sigaltstack(&stack, nullptr);
}

} // namespace

void install_crash_handler(const std::filesystem::path& folder, std::string_view product_name) {
    if (!folder.empty() &&
        copy_path(report_path, (folder / crash_report_prefix(product_name)).string()) &&
        copy_path(note_path, crash_note_path(folder, product_name).string())) {
        report_prefix_length = std::strlen(report_path);
    }
    // The first call loads the unwinder, which allocates: never first in the handler.
    void* frame[1];
    backtrace(frame, 1);
    // A stack overflow leaves no stack to run the handler on: the main thread's stands aside.
    use_alternate_stack();

    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : fatal_signals) {
        sigaddset(&action.sa_mask, signal);
    }
    for (std::size_t i = 0; i < std::size(fatal_signals); ++i) {
        ::sigaction(fatal_signals[i], &action, &previous_actions[i]);
    }
}

void restart_after_crash(bool) {}

} // namespace travalto
