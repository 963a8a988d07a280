#include "update/strict_json.h"

#include <set>
#include <string>
#include <vector>

namespace travalto {
namespace {

struct DuplicateKey {
    std::string key;
};

// One object or array being parsed.
struct OpenValue {
    bool is_object = false;
    bool unique_keys = false;
    std::set<std::string> keys;
    std::string last_key;
};

} // namespace

Result<nlohmann::json> parse_strict_json(std::string_view text, const RecordObjects& is_record) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        return fail("unexpected byte-order mark before the JSON value");
    }
    // nlohmann stops at a NUL byte as if the input ended there; JSON text
    // never holds one, not even inside a string.
    if (text.find('\0') != std::string_view::npos) {
        return fail("unexpected NUL byte in JSON text");
    }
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
            default:
                break;
            }
            return true;
        };
    try {
        return nlohmann::json::parse(text.begin(), text.end(), track_keys);
    } catch (const DuplicateKey& duplicate) {
        return fail("duplicate key \"" + duplicate.key + "\" in a JSON object");
    } catch (const nlohmann::json::exception& error) {
        return fail(error.what());
    }
}

} // namespace travalto
