#include "platform/crash_handler.h"

#include "platform/crash_handler_files.h"

// windows.h first: dbghelp.h needs its types.
#include <windows.h>

#include <dbghelp.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <string>

namespace travalto {

namespace {

// What support reads in a dump beside the stacks: the threads' times and states, the modules
// unloaded before the crash, and the memory the stacks point into.
constexpr auto dump_type = static_cast<MINIDUMP_TYPE>(MiniDumpNormal | MiniDumpWithThreadInfo |
                                                      MiniDumpWithUnloadedModules |
                                                      MiniDumpWithIndirectlyReferencedMemory);
// How long a crashed thread waits for the dump, which a loaded machine may take a while to write.
constexpr DWORD dump_patience_ms = 60'000;
// The exception codes of the C runtime's own ends, which raise no exception of their own.
constexpr DWORD code_terminate = 0xE0000001; // std::terminate (an uncaught C++ exception)
constexpr DWORD code_invalid_parameter = 0xE0000002;
constexpr DWORD code_pure_call = 0xE0000003;
constexpr DWORD code_abort = 0xE0000004;

constexpr std::size_t path_capacity = 32'768;
constexpr std::size_t note_capacity = 512;

// Made at install; the filter only copies and formats digits.
wchar_t
    dump_path[path_capacity]; // <folder>\<product>-crash-, the stamp and ".dmp" added at a crash
std::size_t dump_prefix_length = 0;
wchar_t note_path[path_capacity];
char note_prefix[note_capacity]; // "vidage : <product>-crash-"
LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;

// The dump is written by a thread of its own, made at install: the crashed thread may have no
// stack left (a stack overflow), and dbghelp reads that thread best from outside it.
HANDLE dump_requested = nullptr;
HANDLE dump_written = nullptr;
DWORD writer_thread_id = 0;
EXCEPTION_POINTERS* crash_exception = nullptr;
DWORD crashed_thread_id = 0;
volatile LONG handling = 0;

void append(char* out, std::size_t& length, const char* text) {
    const std::size_t size = std::strlen(text);
    if (length + size + 1 <= note_capacity) {
        std::memcpy(out + length, text, size + 1);
        length += size;
    }
}

void write_note(const char* text) {
    const HANDLE note = ::CreateFileW(note_path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (note == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    ::WriteFile(note, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
    ::CloseHandle(note);
}

void write_dump_and_note() {
    if (dump_prefix_length == 0) {
        return;
    }
    SYSTEMTIME now{};
    ::GetSystemTime(&now);
    const CrashStamp stamp =
        crash_stamp(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    wchar_t* end = dump_path + dump_prefix_length;
    for (std::size_t i = 0; stamp.text[i] != '\0'; ++i) {
        *end++ = static_cast<wchar_t>(stamp.text[i]);
    }
    std::wmemcpy(end, L".dmp", 5);

    bool dumped = false;
    const HANDLE dump = ::CreateFileW(dump_path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (dump != INVALID_HANDLE_VALUE) {
        MINIDUMP_EXCEPTION_INFORMATION exception{crashed_thread_id, crash_exception, FALSE};
        dumped =
            ::MiniDumpWriteDump(::GetCurrentProcess(), ::GetCurrentProcessId(), dump, dump_type,
                                crash_exception ? &exception : nullptr, nullptr, nullptr) != FALSE;
        ::CloseHandle(dump);
        if (!dumped) {
            ::DeleteFileW(dump_path);
        }
    }
    // Last: the next start names only a dump that is complete, or else the exception's code.
    char note[note_capacity] = "";
    std::size_t length = 0;
    if (dumped) {
        append(note, length, note_prefix);
        append(note, length, stamp.text);
        append(note, length, ".dmp");
    } else {
        const DWORD code = crash_exception ? crash_exception->ExceptionRecord->ExceptionCode : 0;
        char hex[] = "exception 0x00000000";
        for (int digit = 0; digit < 8; ++digit) {
            hex[sizeof hex - 2 - digit] = "0123456789ABCDEF"[(code >> (4 * digit)) & 0xF];
        }
        append(note, length, hex);
    }
    write_note(note);
}

DWORD WINAPI dump_writer(void*) {
    ::WaitForSingleObject(dump_requested, INFINITE);
    write_dump_and_note();
    ::SetEvent(dump_written);
    return 0;
}

LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* exception) {
    if (::InterlockedExchange(&handling, 1) == 0) {
        crash_exception = exception;
        crashed_thread_id = ::GetCurrentThreadId();
        if (dump_requested && crashed_thread_id != writer_thread_id) {
            ::SetEvent(dump_requested);
            ::WaitForSingleObject(dump_written, dump_patience_ms);
        } else {
            write_dump_and_note();
            if (dump_written) {
                ::SetEvent(dump_written);
            }
        }
    } else if (dump_written) {
        // Another thread crashed first and is writing its dump.
        ::WaitForSingleObject(dump_written, dump_patience_ms);
    }
    // On to Windows Error Reporting, which records the crash and starts the program again.
    return previous_filter ? previous_filter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

// The C runtime's ends raise no exception: one is made where they happened, written as a
// crash, then handed to Windows Error Reporting, which no handler of the program can stop.
[[noreturn]] void crash_from_runtime(DWORD code) {
    CONTEXT context{};
    ::RtlCaptureContext(&context);
    EXCEPTION_RECORD record{};
    record.ExceptionCode = code;
    record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    record.ExceptionAddress = reinterpret_cast<void*>(context.Rip);
    EXCEPTION_POINTERS pointers{&record, &context};
    on_unhandled_exception(&pointers);
    ::RaiseFailFastException(&record, &context, 0);
    ::TerminateProcess(::GetCurrentProcess(), code);
    std::abort();
}

void on_terminate() {
    crash_from_runtime(code_terminate);
}

void on_invalid_parameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned int,
                          std::uintptr_t) {
    crash_from_runtime(code_invalid_parameter);
}

void on_pure_call() {
    crash_from_runtime(code_pure_call);
}

void on_abort(int) {
    crash_from_runtime(code_abort);
}

bool copy_path(wchar_t (&out)[path_capacity], const std::wstring& path) {
    if (path.size() + 32 > path_capacity) {
        return false;
    }
    std::wmemcpy(out, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

void install_crash_handler(const std::filesystem::path& folder, std::string_view product_name) {
    const std::string prefix = "vidage : " + crash_report_prefix(product_name);
    if (!folder.empty() && prefix.size() < note_capacity - 32 &&
        copy_path(dump_path, (folder / crash_report_prefix(product_name)).wstring()) &&
        copy_path(note_path, crash_note_path(folder, product_name).wstring())) {
        std::memcpy(note_prefix, prefix.c_str(), prefix.size() + 1);
        dump_prefix_length = std::wcslen(dump_path);
    }
    dump_requested = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    dump_written = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (dump_requested && dump_written) {
        if (const HANDLE writer =
                ::CreateThread(nullptr, 0, dump_writer, nullptr, 0, &writer_thread_id)) {
            ::CloseHandle(writer);
        } else {
            ::CloseHandle(dump_requested);
            dump_requested = nullptr;
        }
    }
    // A stack overflow leaves the calling thread this much stack to reach the filter with.
    ULONG stack_kept = 64 * 1024;
    ::SetThreadStackGuarantee(&stack_kept);
    previous_filter = ::SetUnhandledExceptionFilter(on_unhandled_exception);
    std::set_terminate(on_terminate);
    _set_invalid_parameter_handler(on_invalid_parameter);
    _set_purecall_handler(on_pure_call);
    std::signal(SIGABRT, on_abort);
    restart_after_crash(true);
}

void restart_after_crash(bool on) {
    // Not after an update (the installer restarts the program itself) nor after a restart of
    // the system (the program starts with the session).
    if (on) {
        ::RegisterApplicationRestart(nullptr, RESTART_NO_PATCH | RESTART_NO_REBOOT);
    } else {
        ::UnregisterApplicationRestart();
    }
}

} // namespace travalto
