#pragma once

#include "common/result.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace travalto {

// Parses `text` as exactly one JSON value. Stricter than nlohmann's default:
// a key given twice in any object and a UTF-8 byte-order mark are errors.
// Only space, tab, CR and LF may stand before or after the value.
Result<nlohmann::json> parse_strict_json(std::string_view text);

} // namespace travalto
