#include "update/strict_json.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace travalto {
namespace {

TEST(StrictJson, AcceptsOneValueWithJsonWhitespaceAround) {
    const std::vector<std::string> accepted = {
        R"({"a":1})",
        " \t\r\n{\"a\":1} \t\r\n",
        R"([1,2,{"a":{"b":[{"c":1},{"c":2}]}}])",
        // The same key in sibling or nested objects is not a duplicate.
        R"({"a":{"a":{"a":1}},"b":[{"a":1},{"a":2}]})",
        R"("text")",
        "null",
    };
    for (const auto& text : accepted) {
        SCOPED_TRACE(text);
        const auto parsed = parse_strict_json(text);
        ASSERT_TRUE(parsed.ok()) << parsed.error();
    }
    EXPECT_EQ(parse_strict_json(R"({"a":{"a":{"a":1}}})")->at("a").at("a").at("a"), 1);
}

TEST(StrictJson, ReadsANumberBeyondADoubleAsAnInfinityOfItsSign) {
    const auto parsed = parse_strict_json(R"([1e400,"1e400",0.5,{"a":-1E+400,"b":1e308},1e-400,)" +
                                          ("-" + std::string(400, '9')) + "]");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const double infinity = std::numeric_limits<double>::infinity();
    const nlohmann::json expected = {infinity, "1e400",  0.5, {{"a", -infinity}, {"b", 1e308}},
                                     0.0,      -infinity};
    EXPECT_EQ(*parsed, expected) << parsed->dump();
}

TEST(StrictJson, RejectsWhatTheLenientParserLetsThrough) {
    const std::vector<std::string> rejected = {
        "\xEF\xBB\xBF{\"a\":1}",
        R"({"a":1,"a":1})",
        R"({"a":1,"b":{"c":1,"c":2}})",
        R"([{"x":null,"y":0,"x":null}])",
        R"({"a":{"b":1},"a":[1]})",
        R"({"a":1,"\u0061":2})",
        R"({"a":1} {"b":2})",
        R"({"a":1}x)",
        "{\"a\":1}\f",
        "\v{\"a\":1}",
        "\xC2\xA0{\"a\":1}",
        std::string("{\"a\":1}\0", 8),
        std::string("{\"a\":1}\0garbage", 15),
        "",
        "   ",
        R"({"a":1,})",
        "{\"a\":\"\xFF\"}",
        "// comment\n{}",
        // Beyond a double's range is no excuse for a malformed number.
        "[1e400x]",
        "[1e400-1]",
        "[01e400]",
        "[1e400.5]",
        "[1e400",
        "-1e400 1",
    };
    for (const auto& text : rejected) {
        SCOPED_TRACE(testing::PrintToString(text));
        const auto parsed = parse_strict_json(text);
        EXPECT_FALSE(parsed.ok()) << parsed->dump();
    }
}

TEST(StrictJson, NamesTheFault) {
    EXPECT_EQ(parse_strict_json(R"({"k":{"dup":1,"dup":2}})").error(),
              R"(duplicate key "dup" in a JSON object)");
    EXPECT_EQ(parse_strict_json("\xEF\xBB\xBF{}").error(),
              "unexpected byte-order mark before the JSON value");
    EXPECT_NE(parse_strict_json("{} x").error().find("parse error"), std::string::npos);
    // Positions count in the text as given, a huge number before the fault included.
    EXPECT_NE(parse_strict_json("[1e400,x]").error().find("column 8"), std::string::npos);
}

} // namespace
} // namespace travalto
