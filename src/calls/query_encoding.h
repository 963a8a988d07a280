#pragma once

#include <string>
#include <string_view>

namespace travalto {

// A text as a query value: its UTF-8 bytes, with ASCII letters, digits and
// "-._~" kept and every other byte written as %XX (upper-case hex); a space gives %20.
std::string encode_query_value(std::string_view text);

} // namespace travalto
