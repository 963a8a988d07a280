#include "fuzz_check.h"
#include "update/strict_json.h"

using travalto::fuzz::as_text;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = as_text(data, size);
    const auto strict = travalto::parse_strict_json(text);
    if (!strict.ok()) {
        FUZZ_CHECK(!strict.error().empty());
        return 0;
    }
    // Whatever the strict reading accepts, the lenient one reads to the same value.
    const auto lenient = nlohmann::json::parse(text, nullptr, false);
    FUZZ_CHECK(!lenient.is_discarded());
    FUZZ_CHECK(lenient == *strict);
    // The value's own text is accepted again.
    const auto again = travalto::parse_strict_json(strict->dump());
    FUZZ_CHECK(again.ok() && *again == *strict);
    return 0;
}
