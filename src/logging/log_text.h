#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace travalto {

// The longest message text a log line carries, in characters, before it is cut with "…".
inline constexpr std::size_t max_log_text_chars = 2000;

// A message made safe for one log line. Pages and servers put their own text into records;
// here control characters (C0, DEL, C1) and the Unicode line and paragraph separators are
// written as escapes ("\n", "\r", "\t", "\u00XX"), so that no record can start a line of its
// own, and the text is cut after `max_chars` characters with "…", so that no record can fill
// the file and restart it. Printable text, accents and backslashes are kept as they are;
// bytes that are not UTF-8 become U+FFFD.
std::string log_text(std::string_view message, std::size_t max_chars = max_log_text_chars);

} // namespace travalto
