#include "calls/number_text.h"

#include <array>
#include <charconv>

namespace travalto {

std::string shortest_decimal(double value) {
    // Fixed notation of a double needs at most 309 integer digits plus 17 significant fraction
    // digits.
    std::array<char, 400> text{};
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc()) {
        return "0";
    }
    return std::string(text.data(), end);
}

} // namespace travalto
