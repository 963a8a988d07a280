#include "fuzz_check.h"
#include "update/strict_json.h"

#include <cmath>
#include <vector>

using travalto::fuzz::as_text;

namespace {

bool holds_an_infinity(const nlohmann::json& root) {
    std::vector<const nlohmann::json*> pending{&root};
    while (!pending.empty()) {
        const nlohmann::json* value = pending.back();
        pending.pop_back();
        if (value->is_number_float() && std::isinf(value->get<double>())) {
            return true;
        }
        if (value->is_structured()) {
            for (const auto& child : *value) {
                pending.push_back(&child);
            }
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = as_text(data, size);
    const auto strict = travalto::parse_strict_json(text);
    if (!strict.ok()) {
        FUZZ_CHECK(!strict.error().empty());
        return 0;
    }
    // Whatever the strict reading accepts, the lenient one reads to the same value, or refuses
    // only for a number beyond a double's range, which the strict one reads as an infinity.
    const bool beyond_a_double = holds_an_infinity(*strict);
    try {
        const auto lenient = nlohmann::json::parse(text);
        FUZZ_CHECK(!beyond_a_double && lenient == *strict);
    } catch (const nlohmann::json::exception& error) {
        FUZZ_CHECK(error.id == 406 && beyond_a_double);
    }
    // The value's own text is accepted again (an infinity is written as null).
    const auto again = travalto::parse_strict_json(strict->dump());
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(beyond_a_double ? again->dump() == strict->dump() : *again == *strict);
    return 0;
}
