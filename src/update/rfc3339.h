#pragma once

#include <string_view>

namespace travalto {

// True when `text` is an RFC 3339 date-time such as 2024-05-01T12:30:00Z or
// 2024-05-01T12:30:00.5+02:00, with every field in range (leap years
// included; second 60 only in the last minute of an hour).
bool is_rfc3339_date_time(std::string_view text);

} // namespace travalto
