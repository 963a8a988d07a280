#include "update/update_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace travalto {
namespace {

TEST(UpdateInfoDecode, ReadsFullAndMinimalRecords) {
    const auto full = decode_update_info(R"({
        "available": true, "current_version": "0.1.22", "new_version": "0.1.23",
        "kind": "security", "critical": true, "notes": "Corrections — é",
        "pub_date": "2024-05-01"})");
    ASSERT_TRUE(full.ok()) << full.error();
    EXPECT_EQ(*full, (UpdateInfo{true, "0.1.22", "0.1.23", "security", true, "Corrections — é",
                                 "2024-05-01"}));

    const auto minimal =
        decode_update_info(R"({"available":true,"current_version":"0.1.22","critical":false})");
    ASSERT_TRUE(minimal.ok()) << minimal.error();
    EXPECT_EQ(*minimal, (UpdateInfo{true, "0.1.22", std::nullopt, std::nullopt, false, std::nullopt,
                                    std::nullopt}));
}

TEST(UpdateInfoDecode, NullOptionalsAndUnknownKeysOfAnyType) {
    const auto info = decode_update_info(
        " \r\n\t{\"extra_obj\":{\"available\":\"no\",\"x\":[1,{}]},\"extra_arr\":[null,true],"
        "\"extra_num\":-1.5e3,\"Critical\":\"upper-case key is unknown\",\"available\":false,"
        "\"current_version\":\"0.1.22\",\"new_version\":null,\"kind\":null,\"critical\":false,"
        "\"notes\":null,\"pub_date\":null,\"extra_null\":null} \r\n\t");
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(*info, update_info_for_no_content("0.1.22"));

    // An unknown key is skipped whatever its value holds, repeated keys included.
    const auto nested_duplicates =
        decode_update_info(R"({"available":true,"current_version":"0.1.22","critical":false,)"
                           R"("x":{"a":1,"a":2},"y":[{"b":{"c":0,"c":1}}]})");
    ASSERT_TRUE(nested_duplicates.ok()) << nested_duplicates.error();
    EXPECT_TRUE(nested_duplicates->available);

    // Numbers beyond a double's range, which the JSON grammar allows.
    const std::string huge_integer = "1" + std::string(400, '0');
    const std::vector<std::string> huge_numbers = {"1e400", "-1E+400", R"([1e99999,{"y":-1e400}])",
                                                   huge_integer, "-" + huge_integer + ".5e10"};
    for (const auto& unknown : huge_numbers) {
        SCOPED_TRACE(unknown);
        const auto huge =
            decode_update_info(R"({"available":true,"current_version":"0.1.22","x":)" + unknown +
                               R"(,"critical":false})");
        ASSERT_TRUE(huge.ok()) << huge.error();
        EXPECT_EQ(*huge, (UpdateInfo{true, "0.1.22", std::nullopt, std::nullopt, false,
                                     std::nullopt, std::nullopt}));
    }
}

TEST(UpdateInfoDecode, EveryFaultGivesTheSameText) {
    const std::string valid_tail = R"("current_version":"0.1.22","critical":false)";
    const std::vector<std::string> bodies = {
        // required fields missing or null
        R"({"current_version":"0.1.22","critical":false})",
        R"({"available":true,"critical":false})",
        R"({"available":true,"current_version":"0.1.22"})",
        R"({"available":true,"current_version":"0.1.22","critical":null})",
        R"({"available":null,"current_version":"0.1.22","critical":false})",
        R"({"available":true,"current_version":null,"critical":false})",
        // wrong types
        R"({"available":1,"current_version":"0.1.22","critical":false})",
        R"({"available":"true","current_version":"0.1.22","critical":false})",
        R"({"available":true,"current_version":"0.1.22","critical":0})",
        R"({"available":true,"current_version":22,"critical":false})",
        R"({"available":true,"current_version":"0.1.22","critical":false,"new_version":23})",
        R"({"available":true,"current_version":"0.1.22","critical":false,"kind":[]})",
        R"({"available":true,"current_version":"0.1.22","critical":false,"notes":{}})",
        R"({"available":true,"current_version":"0.1.22","critical":false,"pub_date":false})",
        R"({"available":true,"current_version":"0.1.22","critical":1e400})",
        R"({"available":true,"current_version":"0.1.22","critical":false,"notes":-1e400})",
        R"({"available":true,"current_version":"0.1.22","critical":false,"x":1e400x})",
        R"({"available":true,"current_version":"0.1.22","critical":false,"x":1e400-1})",
        R"({"available":true,"current_version":"0.1.22","critical":false,"x":01e400})",
        // keys are matched with case
        R"({"Available":true,"current_version":"0.1.22","critical":false})",
        // duplicates, including of an unknown key
        R"({"available":true,"available":true,"current_version":"0.1.22","critical":false})",
        R"({"available":true,"current_version":"0.1.22","critical":false,"x":1,"x":2})",
        // framing
        "\xEF\xBB\xBF{\"available\":true," + valid_tail + "}",
        "{\"available\":true," + valid_tail + "} trailing",
        "{\"available\":true," + valid_tail + "}{}",
        "[{\"available\":true," + valid_tail + "}]",
        "null",
        "",
        "<html>502</html>",
    };
    for (const auto& body : bodies) {
        SCOPED_TRACE(testing::PrintToString(body));
        const auto info = decode_update_info(body);
        ASSERT_FALSE(info.ok());
        EXPECT_EQ(info.error(), "error decoding response body");
    }
}

TEST(UpdateInfoJson, KeysInDeclaredOrderWithNullForEmpty) {
    EXPECT_EQ(to_json(update_info_for_no_content("0.1.22")).dump(),
              R"({"available":false,"current_version":"0.1.22","new_version":null,)"
              R"("kind":null,"critical":false,"notes":null,"pub_date":null})");
    const UpdateInfo full{true, "0.1.22", "0.1.23", "major", true, "Notes « é »", "2024-05-01"};
    EXPECT_EQ(to_json(full).dump(),
              R"({"available":true,"current_version":"0.1.22","new_version":"0.1.23",)"
              R"("kind":"major","critical":true,"notes":"Notes « é »","pub_date":"2024-05-01"})");
    // What the command hands back decodes to the same record.
    EXPECT_EQ(*decode_update_info(to_json(full).dump()), full);
}

} // namespace
} // namespace travalto
