/*
 * Reads the input as JSON and holds the argument reader to what the JSON value itself says. Four
 * keys each go through the string, optional string and optional number readers whatever type they
 * are meant to hold, so type mismatches are tried as often as good values. A second reader then
 * fills a whole record, and if it reports no failure the room id must match the first reader's
 * answer.
 */
#include "core/command_args.h"
#include "fuzz_check.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using travalto::fuzz::as_text;

namespace {

constexpr std::string_view kCommand = "show_call_mini";

bool names_key_and_command(const std::string& failure, std::string_view key) {
    return failure.starts_with("invalid args `" + std::string(key) + "` for command `" +
                               std::string(kCommand) + "`: ");
}

// Null means the key is missing or the arguments are not an object. A key holding JSON null still
// gives a pointer, to a null value.
const nlohmann::json* member(const nlohmann::json& args, std::string_view key) {
    if (!args.is_object()) {
        return nullptr;
    }
    const auto found = args.find(key);
    return found == args.end() ? nullptr : &*found;
}

struct CallMiniArgs {
    std::string room_id;
    std::string caller_name;
    std::optional<std::uint64_t> started_ts_ms;
    std::optional<std::string> my_name;
};

} // namespace

// The input is the JSON arguments object of one bridge call.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // With exceptions turned off, malformed text comes back as a discarded value instead of
    // throwing.
    const auto args = nlohmann::json::parse(as_text(data, size), nullptr, false);
    if (args.is_discarded()) {
        return 0;
    }
    const travalto::CommandArgs reader(kCommand, args);
    for (const std::string_view key : {"roomId", "callerName", "startedTsMs", "myName"}) {
        const nlohmann::json* value = member(args, key);

        const auto required = reader.required_string(key);
        if (required.ok()) {
            FUZZ_CHECK(value && value->is_string() && value->get<std::string>() == *required);
        } else {
            FUZZ_CHECK(names_key_and_command(required.error(), key));
        }

        const auto optional = reader.optional_string(key);
        if (optional.ok()) {
            // A missing key and an explicit null must both read as empty; any other accepted value
            // must be present.
            FUZZ_CHECK(optional->has_value() == (value && !value->is_null()));
        } else {
            FUZZ_CHECK(names_key_and_command(optional.error(), key));
        }

        const auto number = reader.optional_u64(key);
        if (number.ok() && number->has_value()) {
            FUZZ_CHECK(value && value->is_number_integer() && !value->is_number_float());
            // The sign is tested before the cast, because -1 as 64 unsigned bits is
            // 18446744073709551615 and could match a wrong result.
            FUZZ_CHECK(value->is_number_unsigned()
                           ? value->get<std::uint64_t>() == **number
                           : value->get<std::int64_t>() >= 0 &&
                                 static_cast<std::uint64_t>(value->get<std::int64_t>()) ==
                                     **number);
        } else if (!number.ok()) {
            FUZZ_CHECK(names_key_and_command(number.error(), key));
        }

        if (value) {
            FUZZ_CHECK(!travalto::describe_type_mismatch(*value, "a string").empty());
        }
    }

    // The reads leave their failure in the reader, so the record gets one of its own.
    travalto::CommandArgs record_reader(kCommand, args);
    CallMiniArgs record;
    record_reader.read("roomId", record.room_id);
    record_reader.read("callerName", record.caller_name);
    record_reader.read("startedTsMs", record.started_ts_ms);
    record_reader.read("myName", record.my_name);
    if (const auto& failure = record_reader.failure()) {
        FUZZ_CHECK(failure->text.starts_with("invalid args `"));
    } else {
        FUZZ_CHECK(reader.required_string("roomId").ok() &&
                   *reader.required_string("roomId") == record.room_id);
    }
    return 0;
}
