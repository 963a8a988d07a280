#pragma once

#include "common/result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace travalto {

// What a key whose value is null means to a decoder.
enum class NullKey {
    is_a_value, // a required key holding null has the wrong type
    is_absent,  // null reads as if the key were not there
};

// Decodes the arguments object of one bridge call. Every failure reads
// "invalid args `key` for <noun> `name`: reason", the noun being "command" or "operation".
// Optional keys that are absent or null read as missing.
class CallArgs {
public:
    CallArgs(std::string_view noun, std::string_view name, const nlohmann::json& args,
             NullKey nulls)
        : noun_(noun)
        , name_(name)
        , args_(args)
        , nulls_(nulls) {}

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
    const nlohmann::json* find(std::string_view key) const;
    const nlohmann::json* find_present(std::string_view key) const;
    Failure invalid(std::string_view key, std::string_view reason) const;
    Failure missing(std::string_view key) const;

    template <class T> void read_into(Result<T> decoded, T& out);

    std::string noun_;
    std::string name_;
    const nlohmann::json& args_;
    NullKey nulls_;
    std::optional<Failure> failure_;
};

// The program's commands: a required key holding null has the wrong type.
class CommandArgs : public CallArgs {
public:
    CommandArgs(std::string_view command, const nlohmann::json& args)
        : CallArgs("command", command, args, NullKey::is_a_value) {}
};

// "invalid type: integer `5`, expected a string" and its kin.
std::string describe_type_mismatch(const nlohmann::json& value, std::string_view expected);

} // namespace travalto
