#pragma once

#include "common/result.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace travalto {

// The answer of the update information endpoint, fields in their wire order.
struct UpdateInfo {
    bool available = false;
    std::string current_version;
    std::optional<std::string> new_version;
    std::optional<std::string> kind;
    bool critical = false;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;

    bool operator==(const UpdateInfo&) const = default;
};

// The failure text of every decoding error, whatever the body's fault.
inline constexpr std::string_view kDecodeBodyError = "error decoding response body";

// Decodes a 2xx body: one JSON object, required `available`, `current_version`
// and `critical`, optional texts absent or null, unknown keys skipped.
Result<UpdateInfo> decode_update_info(std::string_view body);

// The record that a 204 answer stands for.
UpdateInfo update_info_for_no_content(std::string_view current_version);

// The seven keys in declared order; empty optionals as null.
nlohmann::ordered_json to_json(const UpdateInfo& info);

} // namespace travalto
