#pragma once

#include "common/result.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace travalto {

// Where an object sits in the document: the member names leading to it from
// the root, "[]" for an array element. The root object's path is empty.
using JsonPath = std::span<const std::string>;

// Says which objects are records whose keys must be unique; the values of keys
// that a decoder skips are not its concern, whatever they hold.
using RecordObjects = std::function<bool(JsonPath)>;

// Parses `text` as exactly one JSON value. Stricter than nlohmann's default:
// a key given twice in a record object (by default: in any object) and a
// UTF-8 byte-order mark are errors. Only space, tab, CR and LF may stand
// before or after the value.
Result<nlohmann::json> parse_strict_json(std::string_view text,
                                         const RecordObjects& is_record = nullptr);

} // namespace travalto
