#pragma once

#include "common/result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace travalto {

// Decodes the arguments object of one bridge call. Every failure reads
// "invalid args `key` for command `name`: reason".
class CommandArgs {
public:
    CommandArgs(std::string_view command, const nlohmann::json& args)
        : command_(command)
        , args_(args) {}

    Result<std::string> required_string(std::string_view key) const;
    // Absent or null gives nullopt; an empty string is kept.
    Result<std::optional<std::string>> optional_string(std::string_view key) const;
    // A non-negative integer that fits in 64 bits unsigned.
    Result<std::optional<std::uint64_t>> optional_u64(std::string_view key) const;

    // Reads keys in turn into a record; after the first failure the rest are skipped
    // and failure() tells which key failed first.
    void read(std::string_view key, std::string& required);
    void read(std::string_view key, std::optional<std::string>& optional);
    void read(std::string_view key, std::optional<std::uint64_t>& optional);
    const std::optional<Failure>& failure() const { return failure_; }

private:
    const nlohmann::json* find(std::string_view key) const;
    Failure invalid(std::string_view key, std::string_view reason) const;

    template <class T> void read_into(Result<T> decoded, T& out);

    std::string command_;
    const nlohmann::json& args_;
    std::optional<Failure> failure_;
};

// "invalid type: integer `5`, expected a string" and its kin.
std::string describe_type_mismatch(const nlohmann::json& value, std::string_view expected);

} // namespace travalto
