// What the staging file guarantees on a shared POSIX temporary folder: a new private file,
// no planted link followed. (The Windows temporary folder is the user's own.)
#ifndef _WIN32
#include "update/staging_file.h"

#include "file_bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

namespace travalto {
namespace {

namespace fs = std::filesystem;

using test::read_file;
using test::write_file;

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A staging directory of its own, with a file of another party beside it.
class StagingFileTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "staging-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        write_file(victim(), "belongs to someone else");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path target() const { return dir_ / "Travalto_Update_v0.1.23.exe"; }
    fs::path victim() const { return dir_ / "victim"; }
    // Every entry of the directory but the victim.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path() != victim()) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    fs::path dir_;
};

TEST_F(StagingFileTest, APlantedLinkAtTheNameIsReplacedNeverWrittenThrough) {
    fs::create_symlink(victim(), target());
    auto file = StagingFile::create(target());
    ASSERT_TRUE(file.ok()) << file.error();
    ASSERT_TRUE(file->write(bytes_of("MZ installer")).ok());
    // Nothing reaches the name, nor the file behind the link, before the commit.
    EXPECT_TRUE(fs::is_symlink(target()));
    EXPECT_EQ(read_file(victim()), "belongs to someone else");

    const auto committed = file->commit();
    ASSERT_TRUE(committed.ok()) << committed.error();
    EXPECT_FALSE(fs::is_symlink(target()));
    EXPECT_TRUE(fs::is_regular_file(target()));
    EXPECT_EQ(read_file(target()), "MZ installer");
    EXPECT_EQ(read_file(victim()), "belongs to someone else");
    struct stat info {};
    ASSERT_EQ(::stat(target().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(entries(), std::vector<std::string>{target().filename().string()});
}

TEST_F(StagingFileTest, TheTemporaryFileIsNewAndPrivateAndGoesUnlessCommitted) {
    write_file(target(), "earlier installer");
    {
        auto file = StagingFile::create(target());
        ASSERT_TRUE(file.ok()) << file.error();
        const fs::path temporary = file->temporary_path();
        EXPECT_EQ(temporary.parent_path(), dir_);
        EXPECT_EQ(temporary.filename().string().rfind("Travalto_Update_v0.1.23.exe.", 0), 0u);
        struct stat info {};
        ASSERT_EQ(::lstat(temporary.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0077, 0u);
        ASSERT_TRUE(file->write(bytes_of("partial")).ok());
        EXPECT_EQ(file->size(), 7u);
        ASSERT_TRUE(file->close().ok());
        EXPECT_EQ(read_file(temporary), "partial");
    }
    EXPECT_EQ(entries(), std::vector<std::string>{target().filename().string()});
    EXPECT_EQ(read_file(target()), "earlier installer");
}

TEST_F(StagingFileTest, AFailedRenameReportsTheSystemTextAndLeavesNothing) {
    fs::create_directory(target());
    {
        auto file = StagingFile::create(target());
        ASSERT_TRUE(file.ok()) << file.error();
        ASSERT_TRUE(file->write(bytes_of("MZ")).ok());
        const auto committed = file->commit();
        ASSERT_FALSE(committed.ok());
        EXPECT_EQ(committed.error(), "Is a directory");
    }
    EXPECT_EQ(entries(), std::vector<std::string>{target().filename().string()});
    EXPECT_TRUE(fs::is_directory(target()));

    const auto nowhere = StagingFile::create(dir_ / "missing" / "Travalto_Update_v0.1.23.exe");
    ASSERT_FALSE(nowhere.ok());
    EXPECT_EQ(nowhere.error(), "No such file or directory");
}

// What a process killed in the middle of a download leaves: its temporary file, never a final
// name. Only such files go at the next start; installers, look-alikes and links stay.
TEST_F(StagingFileTest, LeftoversOfAnEndedDownloadAreRemovedAndNothingElse) {
    std::string left_behind;
    {
        auto file = StagingFile::create(target());
        ASSERT_TRUE(file.ok()) << file.error();
        ASSERT_TRUE(file->write(bytes_of("MZ half")).ok());
        left_behind = file->temporary_path().filename().string();
        // What SIGKILL does: the process ends and the destructor never runs.
        ASSERT_TRUE(file->close().ok());
        fs::copy_file(file->temporary_path(), dir_ / "copy");
    }
    fs::rename(dir_ / "copy", dir_ / left_behind);
    write_file(dir_ / "Travalto_Update_v0.1.24.exe", "MZ staged");
    write_file(dir_ / "Travalto_Update_v0.1.24.exe.0123456789abcdeX", "not ours");
    write_file(dir_ / "Other_v0.1.24.exe.0123456789abcdef", "not ours");
    fs::create_symlink(victim(), dir_ / "Travalto_Update_v0.1.25.exe.0123456789abcdef");

    EXPECT_EQ(remove_staging_leftovers(dir_, "Travalto_Update_v"), 1);
    auto names = entries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Other_v0.1.24.exe.0123456789abcdef",
                                               "Travalto_Update_v0.1.24.exe",
                                               "Travalto_Update_v0.1.24.exe.0123456789abcdeX",
                                               "Travalto_Update_v0.1.25.exe.0123456789abcdef"}));
    EXPECT_EQ(read_file(victim()), "belongs to someone else");
    EXPECT_EQ(remove_staging_leftovers(dir_ / "missing", "Travalto_Update_v"), 0);
}

} // namespace
} // namespace travalto
#endif
