#include "fuzz_check.h"
#include "update/update_info.h"

using travalto::fuzz::as_text;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto info = travalto::decode_update_info(as_text(data, size));
    if (!info.ok()) {
        FUZZ_CHECK(info.error() == travalto::kDecodeBodyError);
        return 0;
    }
    // What check_for_updates hands to the page decodes to the same record.
    const auto again = travalto::decode_update_info(travalto::to_json(*info).dump());
    FUZZ_CHECK(again.ok() && *again == *info);
    return 0;
}
