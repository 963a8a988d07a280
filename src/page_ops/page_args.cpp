/*
 * Reads typed values out of an operation's JSON arguments and words the failures. The readers look
 * a key up through find, which folds absent and null into one case; then a required key fails and
 * an optional one yields its default. A value of the wrong type fails in both kinds of reader, so
 * a caller's mistake is not hidden behind a default.
 */
#include "page_ops/page_args.h"

#include "shell/command_args.h"

#include <cmath>
#include <limits>

namespace travalto {

// Returns null when the arguments are not an object, the key is absent or its value is null.
// Otherwise the pointer leads into the arguments themselves and is valid only as long as they are.
const nlohmann::json* PageArgs::find(std::string_view key) const {
    if (!args_.is_object()) {
        return nullptr;
    }
    const auto found = args_.find(key);
    return found == args_.end() || found->is_null() ? nullptr : &*found;
}

Failure PageArgs::invalid(std::string_view key, std::string_view reason) const {
    return fail("invalid args `" + std::string(key) + "` for operation `" + operation_ +
                "`: " + std::string(reason));
}

// Goes through invalid, so the operation and key appear twice: "invalid args `title` for operation
// `notification.show`: operation notification.show missing required key title".
Failure PageArgs::missing(std::string_view key) const {
    return invalid(key, "operation " + operation_ + " missing required key " + std::string(key));
}

Result<std::string> PageArgs::required_string(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (!value) {
        return missing(key);
    }
    if (!value->is_string()) {
        return invalid(key, describe_type_mismatch(*value, "a string"));
    }
    return value->get<std::string>();
}

Result<std::optional<std::string>> PageArgs::optional_string(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (!value) {
        return std::optional<std::string>{};
    }
    if (!value->is_string()) {
        return invalid(key, describe_type_mismatch(*value, "a string"));
    }
    return std::optional<std::string>{value->get<std::string>()};
}

Result<double> PageArgs::required_number(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (!value) {
        return missing(key);
    }
    if (!value->is_number()) {
        return invalid(key, describe_type_mismatch(*value, "a number"));
    }
    return value->get<double>();
}

Result<int> PageArgs::optional_int(std::string_view key, int fallback) const {
    const nlohmann::json* value = find(key);
    if (!value) {
        return fallback;
    }
    if (!value->is_number()) {
        return invalid(key, describe_type_mismatch(*value, "an integer"));
    }
    const double number = value->get<double>();
    // The range is tested on the double because casting one that does not fit an int is undefined.
    // 2.0 passes as 2, while 2.5 fails the trunc test and 3000000000 the upper limit.
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max()) {
        return invalid(key, "invalid value: " + value->dump() + ", expected an i32");
    }
    return static_cast<int>(number);
}

} // namespace travalto
