// What a crash leaves in the log folder: the reports' names, which of them a start keeps, and the
// note that the next start reads once.
#include "platform/crash_handler_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>

namespace travalto {
namespace {

namespace fs = std::filesystem;

class TemporaryFolder {
public:
    TemporaryFolder()
        : path_(fs::temp_directory_path() /
                ("crash-files-" + std::to_string(std::random_device{}()))) {
        fs::create_directories(path_);
    }
    ~TemporaryFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void write_file(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(CrashStamp, IsTheUtcDateAndTimeOfTheSecondsSince1970) {
    const struct {
        std::int64_t seconds;
        const char* stamp;
    } cases[] = {
        {0, "19700101-000000"},
        {-1, "19691231-235959"},
        {951'868'799, "20000229-235959"},
        {1'799'057'700, "20270104-101500"},
        {4'107'542'400, "21000301-000000"}, // 2100 is no leap year
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(crash_stamp(c.seconds).text, c.stamp) << c.seconds;
    }
}

TEST(CrashReports, AStartKeepsTheNewestAndLeavesEveryOtherFile) {
    TemporaryFolder folder;
    const std::set<std::string> others = {
        "Travalto.log",
        "Travalto-crash.note",
        "Travalto-crash-notes.txt",
        "Travalto-crash-2020.dmp",
        "Autre-crash-20200101-000000.dmp",
    };
    const std::string reports[] = {
        "Travalto-crash-20261231-235959.dmp", "Travalto-crash-20270104-101500.dmp",
        "Travalto-crash-20200101-000000.txt", "Travalto-crash-20270104-101501.txt",
        "Travalto-crash-20250615-120000.dmp", "Travalto-crash-20270103-000000.dmp",
    };
    for (const auto& name : others) {
        write_file(folder.path() / name, "x");
    }
    for (const auto& name : reports) {
        write_file(folder.path() / name, "MDMP");
    }
    fs::create_directory(folder.path() / "Travalto-crash-20190101-000000.dmp");

    prune_crash_reports(folder.path(), "Travalto", 4);

    std::set<std::string> expected = others;
    expected.insert({"Travalto-crash-20270104-101501.txt", "Travalto-crash-20270104-101500.dmp",
                     "Travalto-crash-20270103-000000.dmp", "Travalto-crash-20261231-235959.dmp",
                     "Travalto-crash-20190101-000000.dmp"});
    EXPECT_EQ(names_in(folder.path()), expected);

    prune_crash_reports(folder.path(), "Travalto", 4);
    EXPECT_EQ(names_in(folder.path()), expected);
    prune_crash_reports(folder.path() / "absent", "Travalto", 4);
}

TEST(CrashNote, IsReadOnceAsOneBoundedLine) {
    TemporaryFolder folder;
    const fs::path note = crash_note_path(folder.path(), "Travalto");
    EXPECT_EQ(note.filename(), "Travalto-crash.note");
    EXPECT_EQ(take_crash_note(folder.path(), "Travalto"), std::nullopt);

    const struct {
        std::string content;
        std::string read;
    } cases[] = {
        {"signal SIGSEGV", "signal SIGSEGV"},
        {"vidage : Travalto-crash-20270104-101500.dmp\r\n[2027-01-04][10:15:00] forged",
         "vidage : Travalto-crash-20270104-101500.dmp"},
        {"", ""},
        {std::string(10'000, 'a'), std::string(300, 'a')},
    };
    for (const auto& c : cases) {
        write_file(note, c.content);
        EXPECT_EQ(take_crash_note(folder.path(), "Travalto"), c.read);
        EXPECT_FALSE(fs::exists(note));
        EXPECT_EQ(take_crash_note(folder.path(), "Travalto"), std::nullopt);
    }
}

} // namespace
} // namespace travalto
