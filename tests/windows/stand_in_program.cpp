#include <windows.h>

#include <string>

// Stands in for the program in the installer's payload. It keeps its own file open without
// sharing write or delete access, as Windows does for a running executable, and records its start
// and its end as "started-<version>" and "exited-<version>" in the folder named by
// STAND_IN_EVENTS. It runs for as long as
// STAND_IN_RUN says: "exit" (at once), "seconds:N", or "until:<file>" (until that file exists,
// at most two minutes).
namespace {

std::wstring variable(const wchar_t* name) {
    wchar_t value[4096];
    const DWORD length = GetEnvironmentVariableW(name, value, 4096);
    return length > 0 && length < 4096 ? std::wstring(value, length) : std::wstring();
}

void record(const std::wstring& events, const wchar_t* event) {
    if (events.empty()) {
        return;
    }
    const std::wstring marker = events + L"\\" + event + L"-" + STAND_IN_VERSION;
    const HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    wchar_t own_path[MAX_PATH];
    GetModuleFileNameW(nullptr, own_path, MAX_PATH);
    const HANDLE own_file = CreateFileW(own_path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const std::wstring events = variable(L"STAND_IN_EVENTS");
    record(events, L"started");

    const std::wstring run = variable(L"STAND_IN_RUN");
    if (run.rfind(L"seconds:", 0) == 0) {
        Sleep(static_cast<DWORD>(std::stoul(run.substr(8))) * 1000);
    } else if (run.rfind(L"until:", 0) == 0) {
        const std::wstring stop_file = run.substr(6);
        for (int tick = 0; tick < 1200 && !exists(stop_file); ++tick) {
            Sleep(100);
        }
    }
    // Recorded while the file is still held, so that the mark is there before any installer can
    // replace the file.
    record(events, L"exited");
    if (own_file != INVALID_HANDLE_VALUE) {
        CloseHandle(own_file);
    }
    return 0;
}
