#pragma once

#include "common/result.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace travalto {

// Decodes the arguments object of one page operation. Every failure reads
// "invalid args `key` for operation `name`: reason".
class PageArgs {
public:
    PageArgs(std::string_view operation, const nlohmann::json& args)
        : operation_(operation)
        , args_(args) {}

    Result<std::string> required_string(std::string_view key) const;
    Result<std::optional<std::string>> optional_string(std::string_view key) const;
    Result<double> required_number(std::string_view key) const;
    // A whole number within the range of int; absent or null gives `fallback`.
    Result<int> optional_int(std::string_view key, int fallback) const;

private:
    const nlohmann::json* find(std::string_view key) const;
    Failure invalid(std::string_view key, std::string_view reason) const;
    Failure missing(std::string_view key) const;

    std::string operation_;
    const nlohmann::json& args_;
};

} // namespace travalto
