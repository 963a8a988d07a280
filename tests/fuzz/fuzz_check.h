#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

// Helpers shared by the fuzz targets. A failed check aborts, so that libFuzzer keeps the input
// as a crash artifact and the run fails.
#define FUZZ_CHECK(condition)                                                                      \
    ((condition) ? void() : ::travalto::fuzz::check_failed(#condition, __FILE__, __LINE__))

namespace travalto::fuzz {

[[noreturn]] inline void check_failed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The text before the first `separator` and the text after it (empty when there is none).
inline std::pair<std::string_view, std::string_view> split_once(std::string_view text,
                                                                char separator) {
    const auto at = text.find(separator);
    if (at == std::string_view::npos) {
        return {text, {}};
    }
    return {text.substr(0, at), text.substr(at + 1)};
}

} // namespace travalto::fuzz
