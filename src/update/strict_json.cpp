#include "update/strict_json.h"

#include <limits>
#include <set>
#include <string>
#include <vector>

namespace travalto {
namespace {

struct DuplicateKey {
    std::string key;
};

bool is_json_digit(char c) {
    return c >= '0' && c <= '9';
}

// Whether `token` is exactly one number of the JSON grammar.
bool is_json_number(std::string_view token) {
    std::size_t at = 0;
    const auto skip = [&](char c) {
        const bool found = at < token.size() && token[at] == c;
        at += found ? 1 : 0;
        return found;
    };
    const auto digits = [&] {
        const std::size_t start = at;
        while (at < token.size() && is_json_digit(token[at])) {
            ++at;
        }
        return at > start;
    };
    skip('-');
    if (!skip('0') && !digits()) {
        return false;
    }
    if (skip('.') && !digits()) {
        return false;
    }
    if (skip('e') || skip('E')) {
        if (!skip('+')) {
            skip('-');
        }
        if (!digits()) {
            return false;
        }
    }
    return at == token.size();
}

// Below 1e300 and without an exponent, a number always fits a double.
bool may_exceed_a_double(std::string_view token) {
    return token.size() > 300 || token.find_first_of("eE") != std::string_view::npos;
}

// A number that nlohmann refuses because a double cannot hold it, though the
// JSON grammar allows it: its rank among the document's numbers, and its sign.
struct HugeNumber {
    std::size_t rank = 0;
    bool negative = false;
};

// Writes each huge number of `text` as 0 padded with spaces to its length, so
// that nlohmann reads it and the positions in its error texts stay right.
// Outside strings a number is the longest run of number characters; a run that
// is not one well-formed number is left for nlohmann to refuse.
std::string write_huge_numbers_as_zero(std::string_view text, std::vector<HugeNumber>& huge) {
    std::string out(text);
    std::size_t rank = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '"') {
            ++at;
            while (at < text.size() && text[at] != '"') {
                at += text[at] == '\\' ? 2 : 1;
            }
            ++at;
        } else if (text[at] == '-' || is_json_digit(text[at])) {
            const std::string_view token =
                text.substr(at, text.find_first_not_of("0123456789+-.eE", at) - at);
            if (may_exceed_a_double(token) && is_json_number(token) &&
                !nlohmann::json::accept(token)) {
                huge.push_back(HugeNumber{rank, text[at] == '-'});
                out.replace(at, token.size(), token.size(), ' ');
                out[at] = '0';
            }
            ++rank;
            at += token.size();
        } else {
            ++at;
        }
    }
    return out;
}

// One object or array being parsed.
struct OpenValue {
    bool is_object = false;
    bool unique_keys = false;
    std::set<std::string> keys;
    std::string last_key;
};

} // namespace

// A number beyond a double's range, which nlohmann refuses, reads as an
// infinity of its sign.
Result<nlohmann::json> parse_strict_json(std::string_view text, const RecordObjects& is_record) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        return fail("unexpected byte-order mark before the JSON value");
    }
    // nlohmann stops at a NUL byte as if the input ended there; JSON text
    // never holds one, not even inside a string.
    if (text.find('\0') != std::string_view::npos) {
        return fail("unexpected NUL byte in JSON text");
    }
    std::vector<HugeNumber> huge;
    const std::string readable = write_huge_numbers_as_zero(text, huge);
    auto next_huge = huge.cbegin();
    std::size_t rank = 0;
    // Innermost last; `path` names each open value but the root.
    std::vector<OpenValue> open;
    std::vector<std::string> path;
    const auto enter = [&](bool is_object) {
        if (!open.empty()) {
            path.push_back(open.back().is_object ? open.back().last_key : std::string("[]"));
        }
        const bool unique = is_object && (!is_record || is_record(JsonPath(path)));
        open.push_back(OpenValue{is_object, unique, {}, {}});
    };
    const auto leave = [&] {
        open.pop_back();
        if (!open.empty()) {
            path.pop_back();
        }
    };
    const nlohmann::json::parser_callback_t track_keys =
        [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
            using Event = nlohmann::json::parse_event_t;
            switch (event) {
            case Event::object_start:
                enter(true);
                break;
            case Event::array_start:
                enter(false);
                break;
            case Event::object_end:
            case Event::array_end:
                leave();
                break;
            case Event::key: {
                OpenValue& object = open.back();
                object.last_key = parsed.get<std::string>();
                if (object.unique_keys && !object.keys.insert(object.last_key).second) {
                    throw DuplicateKey{object.last_key};
                }
                break;
            }
            case Event::value:
                if (parsed.is_number()) {
                    if (next_huge != huge.cend() && next_huge->rank == rank) {
                        constexpr double infinity = std::numeric_limits<double>::infinity();
                        parsed = next_huge->negative ? -infinity : infinity;
                        ++next_huge;
                    }
                    ++rank;
                }
                break;
            default:
                break;
            }
            return true;
        };
    try {
        return nlohmann::json::parse(readable, track_keys);
    } catch (const DuplicateKey& duplicate) {
        return fail("duplicate key \"" + duplicate.key + "\" in a JSON object");
    } catch (const nlohmann::json::exception& error) {
        return fail(error.what());
    }
}

} // namespace travalto
