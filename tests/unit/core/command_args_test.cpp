#include "core/command_args.h"

#include <gtest/gtest.h>

namespace travalto {
namespace {

using nlohmann::json;

TEST(CommandArgs, NamesTheKeyAndTheCommandWhenARequiredKeyIsAbsent) {
    const json args = json::parse(R"({"callerName":"Zoé"})");
    const auto room = CommandArgs("show_incoming_call", args).required_string("roomId");
    ASSERT_FALSE(room);
    EXPECT_EQ(room.error(), "invalid args `roomId` for command `show_incoming_call`: command "
                            "show_incoming_call missing required key roomId");
}

TEST(CommandArgs, DescribesEveryJsonTypeThatIsNotAString) {
    const struct {
        const char* value;
        const char* reason;
    } cases[] = {
        {"5", "invalid type: integer `5`, expected a string"},
        {"-5", "invalid type: integer `-5`, expected a string"},
        {"1.5", "invalid type: floating point `1.5`, expected a string"},
        {"true", "invalid type: boolean `true`, expected a string"},
        {"[1]", "invalid type: sequence, expected a string"},
        {"{}", "invalid type: map, expected a string"},
    };
    for (const auto& c : cases) {
        const json args = json::parse(std::string(R"({"roomId":)") + c.value + "}");
        const auto room = CommandArgs("show_call_mini", args).required_string("roomId");
        ASSERT_FALSE(room) << c.value;
        EXPECT_EQ(room.error(),
                  std::string("invalid args `roomId` for command `show_call_mini`: ") + c.reason);
    }
}

TEST(CommandArgs, RequiredStringRejectsNull) {
    const auto room = CommandArgs("c", json::parse(R"({"roomId":null})")).required_string("roomId");
    ASSERT_FALSE(room);
    EXPECT_EQ(room.error(),
              "invalid args `roomId` for command `c`: invalid type: null, expected a string");
}

TEST(CommandArgs, OptionalStringTakesNullAndAbsenceAsMissingAndKeepsEmptyText) {
    const json args = json::parse(R"({"a":null,"b":"","c":"Zoé Martin","other":[1,2]})");
    const CommandArgs reader("show_incoming_call", args);
    EXPECT_EQ(reader.optional_string("a").value(), std::nullopt);
    EXPECT_EQ(reader.optional_string("absent").value(), std::nullopt);
    EXPECT_EQ(reader.optional_string("b").value(), std::optional<std::string>(""));
    EXPECT_EQ(reader.optional_string("c").value(), std::optional<std::string>("Zoé Martin"));
    const auto wrong = reader.optional_string("other");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(), "invalid args `other` for command `show_incoming_call`: invalid "
                             "type: sequence, expected a string");
}

TEST(CommandArgs, OptionalU64AcceptsOnlyNonNegativeIntegersIn64Bits) {
    const struct {
        const char* value;
        std::optional<std::uint64_t> expected;
        const char* reason;
    } cases[] = {
        {"0", 0u, nullptr},
        {"1734000000000", 1734000000000u, nullptr},
        {"18446744073709551615", 18446744073709551615u, nullptr},
        {"null", std::nullopt, nullptr},
        {"-1", std::nullopt, "invalid value: integer `-1`, expected u64"},
        {"1.5", std::nullopt, "invalid type: floating point `1.5`, expected u64"},
        {"18446744073709551616", std::nullopt,
         "invalid type: floating point `1.8446744073709552e+19`, expected u64"},
        {"\"12\"", std::nullopt, "invalid type: string \"12\", expected u64"},
    };
    for (const auto& c : cases) {
        const json args = json::parse(std::string(R"({"startedTsMs":)") + c.value + "}");
        const auto started = CommandArgs("show_call_mini", args).optional_u64("startedTsMs");
        if (c.reason) {
            ASSERT_FALSE(started) << c.value;
            EXPECT_EQ(started.error(),
                      std::string("invalid args `startedTsMs` for command `show_call_mini`: ") +
                          c.reason);
        } else {
            ASSERT_TRUE(started) << c.value << ": " << started.error();
            EXPECT_EQ(started.value(), c.expected) << c.value;
        }
    }
}

TEST(CommandArgs, ArgumentsThatAreNotAnObjectLackEveryKey) {
    const auto room = CommandArgs("c", json::parse("[1]")).required_string("roomId");
    ASSERT_FALSE(room);
    EXPECT_EQ(room.error(),
              "invalid args `roomId` for command `c`: command c missing required key roomId");
}

// Commands read a required key holding null as a value of the wrong type; page operations read
// null as absent for every key.
TEST(CommandArgs, NullIsAValueForCommandsAndAbsenceForOperations) {
    const json args = json::parse(R"({"k":null})");
    const CommandArgs command("c", args);
    const CommandArgs operation(CallKind::operation, "window.set_size", args);

    EXPECT_EQ(command.required_string("k").error(),
              "invalid args `k` for command `c`: invalid type: null, expected a string");
    EXPECT_EQ(command.required_number("k").error(),
              "invalid args `k` for command `c`: invalid type: null, expected a number");
    const std::string missing = "invalid args `k` for operation `window.set_size`: operation "
                                "window.set_size missing required key k";
    EXPECT_EQ(operation.required_string("k").error(), missing);
    EXPECT_EQ(operation.required_number("k").error(), missing);

    for (const CommandArgs* reader : {&command, &operation}) {
        EXPECT_EQ(reader->optional_string("k").value(), std::nullopt);
        EXPECT_EQ(reader->optional_int("k", 9).value(), 9);
    }
}

TEST(CommandArgs, OptionalIntTakesWholeNumbersWithinInt) {
    const struct {
        const char* value;
        std::optional<int> expected;
        const char* reason;
    } cases[] = {
        {"3", 3, nullptr},
        {"-7", -7, nullptr},
        {"4.0", 4, nullptr},
        {"2147483647", 2147483647, nullptr},
        {"2147483648", std::nullopt, "invalid value: 2147483648, expected an i32"},
        {"1.5", std::nullopt, "invalid value: 1.5, expected an i32"},
        {"\"3\"", std::nullopt, "invalid type: string \"3\", expected an integer"},
    };
    for (const auto& c : cases) {
        const json args = json::parse(std::string(R"({"code":)") + c.value + "}");
        const auto code =
            CommandArgs(CallKind::operation, "process.exit", args).optional_int("code", 0);
        if (c.reason) {
            ASSERT_FALSE(code) << c.value;
            EXPECT_EQ(code.error(),
                      std::string("invalid args `code` for operation `process.exit`: ") + c.reason);
        } else {
            ASSERT_TRUE(code) << c.value << ": " << code.error();
            EXPECT_EQ(code.value(), *c.expected);
        }
    }
}

} // namespace
} // namespace travalto
