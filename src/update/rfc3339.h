#pragma once

#include <string_view>

namespace travalto {

// True when `text` is an RFC 3339 date-time such as 2024-05-01T12:30:00Z or
// 2024-05-01T12:30:00.5+02:00, with every field in range (leap years
// included). Second 60, a leap second, only where one can be inserted: at
// 23:59:60 UTC on the last day of a month, whatever the offset.
bool is_rfc3339_date_time(std::string_view text);

} // namespace travalto
