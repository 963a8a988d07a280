#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

// Reads the resources linked into this executable, or into the file given as its argument (an
// installer), back through the system, as Explorer does, and prints them in UTF-8, one
// "name: value" a line. The strings are read in the first language the file lists.
namespace {

void print(const char* name, const std::wstring& value) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, value.c_str(), static_cast<int>(value.size()),
                                          nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, value.c_str(), static_cast<int>(value.size()), text.data(),
                        bytes, nullptr, nullptr);
    std::printf("%s: %s\n", name, text.c_str());
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    wchar_t own_path[MAX_PATH];
    GetModuleFileNameW(nullptr, own_path, MAX_PATH);
    const wchar_t* path = argc > 1 ? argv[1] : own_path;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    std::vector<unsigned char> block(size);
    if (size == 0 || !GetFileVersionInfoW(path, 0, size, block.data())) {
        std::fprintf(stderr, "no version information: error %lu\n", GetLastError());
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) {
        const auto part = [](DWORD word, bool high) {
            return static_cast<unsigned>(high ? HIWORD(word) : LOWORD(word));
        };
        std::printf("FixedFileVersion: %u.%u.%u.%u\n", part(fixed->dwFileVersionMS, true),
                    part(fixed->dwFileVersionMS, false), part(fixed->dwFileVersionLS, true),
                    part(fixed->dwFileVersionLS, false));
        std::printf("FixedProductVersion: %u.%u.%u.%u\n", part(fixed->dwProductVersionMS, true),
                    part(fixed->dwProductVersionMS, false), part(fixed->dwProductVersionLS, true),
                    part(fixed->dwProductVersionLS, false));
    }
    struct Translation {
        WORD language;
        WORD code_page;
    }* translation = nullptr;
    wchar_t strings[40] = L"\\StringFileInfo\\000004b0\\";
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                       reinterpret_cast<void**>(&translation), &length) &&
        length >= sizeof *translation) {
        swprintf(strings, 40, L"\\StringFileInfo\\%04x%04x\\", translation->language,
                 translation->code_page);
    }
    for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"ProductName",
                                L"ProductVersion", L"Comments", L"LegalCopyright"}) {
        const std::wstring query = std::wstring(strings) + name;
        wchar_t* value = nullptr;
        if (VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value),
                           &length)) {
            const std::string key(name, name + wcslen(name));
            print(key.c_str(), value);
        }
    }
    if (argc == 1) {
        const HRSRC manifest = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
        std::printf("Manifest: %lu bytes\n", manifest ? SizeofResource(nullptr, manifest) : 0UL);
    }
    return 0;
}
