/*
 * Converts the update information record from JSON to UpdateInfo and back. Decoding parses
 * strictly, then reads the fields through helpers that return false on an unusable value;
 * whichever step fails, the caller gets the same failure text.
 */
#include "update/update_info.h"

#include "update/strict_json.h"

namespace travalto {
namespace {

Failure decode_error() {
    return fail(std::string(kDecodeBodyError));
}

// Leaves `out` untouched on failure. Only a JSON boolean counts: 1 or "true" is refused.
bool read_bool(const nlohmann::json& object, const char* key, bool& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) {
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool read_text(const nlohmann::json& object, const char* key, std::string& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool read_optional_text(const nlohmann::json& object, const char* key,
                        std::optional<std::string>& out) {
    const auto it = object.find(key);
    // Absent and null both succeed with an empty optional; only a present value of another type,
    // such as 5, is an error.
    if (it == object.end() || it->is_null()) {
        out.reset();
        return true;
    }
    if (!it->is_string()) {
        return false;
    }
    out = it->get<std::string>();
    return true;
}

nlohmann::ordered_json optional_json(const std::optional<std::string>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

} // namespace

Result<UpdateInfo> decode_update_info(std::string_view body) {
    // Only the record's own keys must be unique: unknown keys are skipped
    // with their values, whatever those hold.
    const auto is_record = [](JsonPath path) { return path.empty(); };
    auto parsed = parse_strict_json(body, is_record);
    // A body such as [] is valid JSON but not a record, and the readers below need an object to
    // look keys up in.
    if (!parsed || !parsed->is_object()) {
        return decode_error();
    }
    const nlohmann::json& object = *parsed;
    UpdateInfo info;
    // The chain stops at the first bad field, and the partly filled record is then discarded.
    const bool ok = read_bool(object, "available", info.available) &&
                    read_text(object, "current_version", info.current_version) &&
                    read_optional_text(object, "new_version", info.new_version) &&
                    read_optional_text(object, "kind", info.kind) &&
                    read_bool(object, "critical", info.critical) &&
                    read_optional_text(object, "notes", info.notes) &&
                    read_optional_text(object, "pub_date", info.pub_date);
    if (!ok) {
        return decode_error();
    }
    return info;
}

UpdateInfo update_info_for_no_content(std::string_view current_version) {
    // The member defaults do the rest: both flags are false and the optional texts are empty.
    UpdateInfo info;
    info.current_version = std::string(current_version);
    return info;
}

nlohmann::ordered_json to_json(const UpdateInfo& info) {
    // ordered_json keeps insertion order, so the order of these assignments is the order of the
    // keys in the output.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["available"] = info.available;
    json["current_version"] = info.current_version;
    json["new_version"] = optional_json(info.new_version);
    json["kind"] = optional_json(info.kind);
    json["critical"] = info.critical;
    json["notes"] = optional_json(info.notes);
    json["pub_date"] = optional_json(info.pub_date);
    return json;
}

} // namespace travalto
