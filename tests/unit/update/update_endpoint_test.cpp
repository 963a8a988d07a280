#include "update/installer_file.h"
#include "update/update_endpoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace travalto {
namespace {

TEST(UpdateEndpoint, FillsPlainAndPercentEncodedPlaceholders) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://crm.example/updates/"
         "check.php?target={{target}}&arch={{arch}}&version={{current_version}}",
         "https://crm.example/updates/check.php?target=windows&arch=x86_64&version=0.1.22"},
        {"https://crm.example/updates/check.php?target=%7B%7Btarget%7D%7D&arch=%7B%7Barch%7D%7D"
         "&version=%7B%7Bcurrent_version%7D%7D",
         "https://crm.example/updates/check.php?target=windows&arch=x86_64&version=0.1.22"},
        {"https://h/{{target}}/{{target}}-{{arch}}/%7B%7Bcurrent_version%7D%7D/{{current_version}}",
         "https://h/windows/windows-x86_64/0.1.22/0.1.22"},
        {"https://h/static.json", "https://h/static.json"},
        {"https://h/{{unknown}}/{target}", "https://h/{{unknown}}/{target}"},
    };
    for (const auto& [endpoint, expected] : cases) {
        SCOPED_TRACE(endpoint);
        EXPECT_EQ(expand_endpoint(endpoint, kUpdateTarget, kUpdateArch, "0.1.22"), expected);
    }
}

TEST(UpdateEndpoint, OnlyHttpsIsAccepted) {
    for (const char* url : {"https://127.0.0.1:8443/updates/check.php", "HTTPS://h/x"}) {
        SCOPED_TRACE(url);
        const auto checked = check_endpoint_is_https(url);
        EXPECT_TRUE(checked.ok()) << checked.error();
    }
    for (const char* url : {"http://127.0.0.1:8443/updates/check.php", "ftp://h/x",
                            "file:///tmp/x.json", "//h/x", "h/https://x", "httpss://h", ""}) {
        SCOPED_TRACE(url);
        const auto checked = check_endpoint_is_https(url);
        ASSERT_FALSE(checked.ok());
        EXPECT_EQ(checked.error(),
                  "The configured updater endpoint must use a secure protocol like `https`.");
    }
}

TEST(InstallerFile, NameFromAStrictVersionOnly) {
    EXPECT_EQ(*installer_file_name("0.1.23"), "Travalto_Update_v0.1.23.exe");
    EXPECT_EQ(*installer_file_name("v1.0.0-rc.1+b2"), "Travalto_Update_v1.0.0-rc.1+b2.exe");
    for (const char* version : {"0.1.23/../../evil", "..\\0.1.23", "0.1.23\\x", "0.1.23 ", "0.1",
                                "", "0.1.23:stream", "0.1.23\n"}) {
        SCOPED_TRACE(testing::PrintToString(version));
        const auto name = installer_file_name(version);
        EXPECT_FALSE(name.ok()) << *name;
    }
}

} // namespace
} // namespace travalto
