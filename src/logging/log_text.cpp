/*
 * Turns arbitrary bytes into text that stays on one log line. log_text walks the message:
 * decode_utf8 reads the code point at the current position and says how many bytes to step over,
 * must_escape picks the characters to spell out, and escape writes them. Each piece is added whole
 * or not at all, and the walk stops at the first one that would pass the limit.
 */
#include "logging/log_text.h"

#include <algorithm>
#include <cstdint>

namespace travalto {

namespace {

// The next code point of `text` from `at`, and how many bytes it took; invalid or truncated
// sequences give U+FFFD for one byte.
struct Decoded {
    char32_t code_point;
    std::size_t length;
};

// `at` must lie inside the text. The lead byte gives the length and its own payload bits, and each
// continuation byte adds six more: C3 A9 gives 3, then 3 * 64 + 41 = 233, which is U+00E9.
Decoded decode_utf8(std::string_view text, std::size_t at) {
    constexpr Decoded invalid{U'\uFFFD', 1};
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t code_point = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code_point = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code_point = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code_point = lead & 0x07, minimum = 0x10000;
    } else {
        return invalid;
    }
    // E2 82 at the end of the text lacks its third byte, so E2 is invalid; 82 is then read alone
    // and is invalid too, giving two replacements.
    if (at + length > text.size()) {
        return invalid;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return invalid;
        }
        code_point = (code_point << 6) | (byte(at + i) & 0x3F);
    }
    // Rejects overlong forms, such as C0 80 for zero, along with surrogates and values past the
    // Unicode range.
    if (code_point < minimum || code_point > 0x10FFFF ||
        (code_point >= 0xD800 && code_point <= 0xDFFF)) {
        return invalid;
    }
    return {code_point, length};
}

bool must_escape(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

std::string escape(char32_t c) {
    switch (c) {
    case U'\n':
        return "\\n";
    case U'\r':
        return "\\r";
    case U'\t':
        return "\\t";
    default:
        break;
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string escaped = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        escaped += hex[(c >> shift) & 0xF];
    }
    return escaped;
}

} // namespace

std::string log_text(std::string_view message, std::size_t max_chars) {
    std::string out;
    // A character takes at most four bytes in UTF-8, and the closing "…" takes three.
    out.reserve(std::min(message.size(), max_chars * 4) + 3);
    std::size_t chars = 0;
    for (std::size_t at = 0; at < message.size();) {
        const Decoded next = decode_utf8(message, at);
        std::string piece;
        std::size_t piece_chars = 1;
        if (must_escape(next.code_point)) {
            piece = escape(next.code_point);
            // An escape counts at its written length: two for a line feed, six for U+001B.
            piece_chars = piece.size();
        } else if (next.length == 1 && static_cast<std::uint8_t>(message[at]) >= 0x80) {
            piece = "\xEF\xBF\xBD";
        } else {
            piece.assign(message.substr(at, next.length));
        }
        // With a limit of 5, "abcd" and a line feed would need 6, so the result is "abcd…". The
        // mark itself is not counted.
        if (chars + piece_chars > max_chars) {
            out += "…";
            break;
        }
        out += piece;
        chars += piece_chars;
        at += next.length;
    }
    return out;
}

} // namespace travalto
