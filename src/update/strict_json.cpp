#include "update/strict_json.h"

#include <set>
#include <string>
#include <vector>

namespace travalto {
namespace {

struct DuplicateKey {
    std::string key;
};

} // namespace

Result<nlohmann::json> parse_strict_json(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        return fail("unexpected byte-order mark before the JSON value");
    }
    // nlohmann stops at a NUL byte as if the input ended there; JSON text
    // never holds one, not even inside a string.
    if (text.find('\0') != std::string_view::npos) {
        return fail("unexpected NUL byte in JSON text");
    }
    // One set of seen keys per object being parsed, innermost last.
    std::vector<std::set<std::string>> open_objects;
    const nlohmann::json::parser_callback_t track_keys =
        [&open_objects](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
            using Event = nlohmann::json::parse_event_t;
            switch (event) {
            case Event::object_start:
                open_objects.emplace_back();
                break;
            case Event::object_end:
                open_objects.pop_back();
                break;
            case Event::key:
                if (!open_objects.back().insert(parsed.get<std::string>()).second) {
                    throw DuplicateKey{parsed.get<std::string>()};
                }
                break;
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
