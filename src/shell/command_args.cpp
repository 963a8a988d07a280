/*
 * Looks up one key at a time in a call's JSON arguments and returns a typed value or a Failure
 * that names the key and the command. The typed getters share find for the lookup and invalid for
 * the wording, and keep nothing between calls. The read overloads wrap them and share failure_, so
 * a caller can read a whole record and check failure() once at the end. args_ is a reference: the
 * JSON value must outlive this object.
 */
#include "shell/command_args.h"

namespace travalto {

namespace {

std::string describe_value(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::boolean:
        return "boolean `" + value.dump() + "`";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        return "integer `" + value.dump() + "`";
    case nlohmann::json::value_t::number_float:
        return "floating point `" + value.dump() + "`";
    case nlohmann::json::value_t::string:
        return "string " + value.dump();
    case nlohmann::json::value_t::array:
        return "sequence";
    case nlohmann::json::value_t::object:
        return "map";
    default:
        return "value";
    }
}

} // namespace

std::string describe_type_mismatch(const nlohmann::json& value, std::string_view expected) {
    return "invalid type: " + describe_value(value) + ", expected " + std::string(expected);
}

// Arguments that are not an object, such as null or an array, behave as if the key were absent. A
// key that is present with a null value still gives a non-null pointer, so callers test for null
// themselves. The pointer leads into args_ and owns nothing.
const nlohmann::json* CommandArgs::find(std::string_view key) const {
    if (!args_.is_object()) {
        return nullptr;
    }
    const auto found = args_.find(key);
    return found == args_.end() ? nullptr : &*found;
}

Failure CommandArgs::invalid(std::string_view key, std::string_view reason) const {
    return fail("invalid args `" + std::string(key) + "` for command `" + command_ +
                "`: " + std::string(reason));
}

// Null does not count as missing here: it fails with "invalid type: null, expected a string",
// while an absent key gets the "missing required key" reason.
Result<std::string> CommandArgs::required_string(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (!value) {
        return invalid(key, "command " + command_ + " missing required key " + std::string(key));
    }
    if (!value->is_string()) {
        return invalid(key, describe_type_mismatch(*value, "a string"));
    }
    return value->get<std::string>();
}

Result<std::optional<std::string>> CommandArgs::optional_string(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (!value || value->is_null()) {
        return std::optional<std::string>{};
    }
    if (!value->is_string()) {
        return invalid(key, describe_type_mismatch(*value, "a string"));
    }
    return std::optional<std::string>{value->get<std::string>()};
}

Result<std::optional<std::uint64_t>> CommandArgs::optional_u64(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (!value || value->is_null()) {
        return std::optional<std::uint64_t>{};
    }
    // Parsed JSON stores 5 as unsigned and -5 as signed, so -5 falls to the next test and reports
    // an invalid value. 5.0 is floating point and reports an invalid type. The order matters,
    // because is_number_integer is also true for unsigned numbers.
    if (value->is_number_unsigned()) {
        return std::optional<std::uint64_t>{value->get<std::uint64_t>()};
    }
    if (value->is_number_integer()) {
        return invalid(key, "invalid value: integer `" + value->dump() + "`, expected u64");
    }
    return invalid(key, describe_type_mismatch(*value, "u64"));
}

template <class T> void CommandArgs::read_into(Result<T> decoded, T& out) {
    if (failure_) {
        return;
    }
    if (decoded) {
        out = std::move(decoded).value();
    } else {
        // The target keeps its earlier value when decoding fails.
        failure_ = decoded.failure();
    }
}

void CommandArgs::read(std::string_view key, std::string& required) {
    if (!failure_) {
        read_into(required_string(key), required);
    }
}

void CommandArgs::read(std::string_view key, std::optional<std::string>& optional) {
    if (!failure_) {
        read_into(optional_string(key), optional);
    }
}

void CommandArgs::read(std::string_view key, std::optional<std::uint64_t>& optional) {
    if (!failure_) {
        read_into(optional_u64(key), optional);
    }
}

} // namespace travalto
