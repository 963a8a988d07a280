#pragma once

#include "common/result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace travalto {

// The two kinds of names that pages call: the program's commands and the local pages'
// operations. The kind is the noun of every failure and says what a key holding null means: a
// value of the wrong type for a command's required key; the same as an absent key for an
// operation's.
enum class CallKind { command, operation };

// Decodes the arguments object of one bridge call. Every failure reads
// "invalid args `key` for <kind> `name`: reason". Optional keys that are absent or null read as
// missing.
class CommandArgs {
public:
    // The arguments of one of the program's commands.
    CommandArgs(std::string_view command, const nlohmann::json& args)
        : CommandArgs(CallKind::command, command, args) {}
    CommandArgs(CallKind kind, std::string_view name, const nlohmann::json& args)
        : kind_(kind)
        , name_(name)
        , args_(args) {}

    Result<std::string> required_string(std::string_view key) const;
    // An empty string is kept.
    Result<std::optional<std::string>> optional_string(std::string_view key) const;
    // A non-negative integer that fits in 64 bits unsigned.
    Result<std::optional<std::uint64_t>> optional_u64(std::string_view key) const;
    Result<double> required_number(std::string_view key) const;
    // A whole number within the range of int; absent or null gives `fallback`.
    Result<int> optional_int(std::string_view key, int fallback) const;

    // Reads keys in turn into a record; after the first failure the rest are skipped
    // and failure() tells which key failed first.
    void read(std::string_view key, std::string& required);
    void read(std::string_view key, std::optional<std::string>& optional);
    void read(std::string_view key, std::optional<std::uint64_t>& optional);
    const std::optional<Failure>& failure() const { return failure_; }

private:
    std::string_view noun() const;
    const nlohmann::json* find(std::string_view key) const;
    const nlohmann::json* find_present(std::string_view key) const;
    Failure invalid(std::string_view key, std::string_view reason) const;
    Failure missing(std::string_view key) const;

    template <class T> void read_into(Result<T> decoded, T& out);

    CallKind kind_;
    std::string name_;
    const nlohmann::json& args_;
    std::optional<Failure> failure_;
};

// "invalid type: integer `5`, expected a string" and its kin.
std::string describe_type_mismatch(const nlohmann::json& value, std::string_view expected);

} // namespace travalto
