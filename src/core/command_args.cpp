#include "core/command_args.h"

#include <cmath>
#include <limits>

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

std::string_view CommandArgs::noun() const {
    return kind_ == CallKind::command ? "command" : "operation";
}

const nlohmann::json* CommandArgs::find(std::string_view key) const {
    if (!args_.is_object()) {
        return nullptr;
    }
    const auto found = args_.find(key);
    if (found == args_.end() || (kind_ == CallKind::operation && found->is_null())) {
        return nullptr;
    }
    return &*found;
}

const nlohmann::json* CommandArgs::find_present(std::string_view key) const {
    const nlohmann::json* value = find(key);
    return value && !value->is_null() ? value : nullptr;
}

Failure CommandArgs::invalid(std::string_view key, std::string_view reason) const {
    return fail("invalid args `" + std::string(key) + "` for " + std::string(noun()) + " `" +
                name_ + "`: " + std::string(reason));
}

Failure CommandArgs::missing(std::string_view key) const {
    return invalid(key,
                   std::string(noun()) + " " + name_ + " missing required key " + std::string(key));
}

Result<std::string> CommandArgs::required_string(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (!value) {
        return missing(key);
    }
    if (!value->is_string()) {
        return invalid(key, describe_type_mismatch(*value, "a string"));
    }
    return value->get<std::string>();
}

Result<std::optional<std::string>> CommandArgs::optional_string(std::string_view key) const {
    const nlohmann::json* value = find_present(key);
    if (!value) {
        return std::optional<std::string>{};
    }
    if (!value->is_string()) {
        return invalid(key, describe_type_mismatch(*value, "a string"));
    }
    return std::optional<std::string>{value->get<std::string>()};
}

Result<std::optional<std::uint64_t>> CommandArgs::optional_u64(std::string_view key) const {
    const nlohmann::json* value = find_present(key);
    if (!value) {
        return std::optional<std::uint64_t>{};
    }
    if (value->is_number_unsigned()) {
        return std::optional<std::uint64_t>{value->get<std::uint64_t>()};
    }
    if (value->is_number_integer()) {
        return invalid(key, "invalid value: integer `" + value->dump() + "`, expected u64");
    }
    return invalid(key, describe_type_mismatch(*value, "u64"));
}

Result<double> CommandArgs::required_number(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (!value) {
        return missing(key);
    }
    if (!value->is_number()) {
        return invalid(key, describe_type_mismatch(*value, "a number"));
    }
    return value->get<double>();
}

Result<int> CommandArgs::optional_int(std::string_view key, int fallback) const {
    const nlohmann::json* value = find_present(key);
    if (!value) {
        return fallback;
    }
    if (!value->is_number()) {
        return invalid(key, describe_type_mismatch(*value, "an integer"));
    }
    const double number = value->get<double>();
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max()) {
        return invalid(key, "invalid value: " + value->dump() + ", expected an i32");
    }
    return static_cast<int>(number);
}

template <class T> void CommandArgs::read_into(Result<T> decoded, T& out) {
    if (failure_) {
        return;
    }
    if (decoded) {
        out = std::move(decoded).value();
    } else {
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
