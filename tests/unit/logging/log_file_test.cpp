#include "logging/log_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

namespace travalto {
namespace {

namespace fs = std::filesystem;

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("log-file-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        path_ = dir_ / "logs" / "Travalto.log";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A log of `bytes` bytes whose last line is whole.
    void prefill(std::uintmax_t bytes) {
        fs::create_directories(path_.parent_path());
        std::ofstream(path_, std::ios::binary) << std::string(bytes - 1, 'x') << '\n';
    }
    std::string contents() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir_;
    fs::path path_;
};

TEST_F(LogFileTest, CreatesMissingDirectoriesAndAppends) {
    auto file = LogFile::open(path_);
    ASSERT_TRUE(file) << file.error();
    ASSERT_TRUE(file->append("one\n"));
    ASSERT_TRUE(file->append("two\n"));
    EXPECT_EQ(contents(), "one\ntwo\n");
    EXPECT_EQ(file->size(), 8u);
}

TEST_F(LogFileTest, KeepsAnExistingFileBelowTheMaximumAtOpen) {
    prefill(4'999'999);
    auto file = LogFile::open(path_);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 4'999'999u);
    EXPECT_EQ(fs::file_size(path_), 4'999'999u);
    // Any line then takes it past the maximum, so the first record restarts the file.
    ASSERT_TRUE(file->append("a\n"));
    EXPECT_EQ(contents(), "a\n");
}

TEST_F(LogFileTest, RestartsAFileAtTheMaximumAtOpen) {
    prefill(5'000'000);
    auto file = LogFile::open(path_);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 0u);
    EXPECT_EQ(fs::file_size(path_), 0u);
}

TEST_F(LogFileTest, AppendsALineThatReachesExactlyTheMaximum) {
    prefill(4'999'950);
    auto file = LogFile::open(path_);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->append(std::string(49, 'y') + "\n"));
    EXPECT_EQ(fs::file_size(path_), 5'000'000u);
}

TEST_F(LogFileTest, RestartsWithTheLineThatWouldCrossTheMaximum) {
    prefill(4'999'950);
    auto file = LogFile::open(path_);
    ASSERT_TRUE(file);
    const std::string line = std::string(50, 'z') + "\n";
    ASSERT_TRUE(file->append(line));
    EXPECT_EQ(contents(), line);
    EXPECT_EQ(file->size(), 51u);
    EXPECT_FALSE(fs::exists(dir_ / "logs" / "Travalto.log.1"));
    EXPECT_EQ(std::distance(fs::directory_iterator(path_.parent_path()), fs::directory_iterator()),
              1);
}

TEST_F(LogFileTest, WritesALineLongerThanTheMaximumWholeIntoAFreshFile) {
    auto file = LogFile::open(path_, 10);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->append("abc\n"));
    ASSERT_TRUE(file->append("0123456789abcdef\n"));
    EXPECT_EQ(contents(), "0123456789abcdef\n");
    ASSERT_TRUE(file->append("x\n"));
    EXPECT_EQ(contents(), "x\n");
}

// A run killed in the middle of a line leaves it without its LF: the next run's first line must
// start a line of its own, and the LF counts toward the maximum like any byte.
TEST_F(LogFileTest, EndsAHalfLineLeftByAnEndedRunAtOpen) {
    const struct {
        const char* situation;
        std::string before;
        std::uint64_t max;
        std::string at_open;
        std::string after_a_line;
    } cases[] = {
        {"whole last line", "one\n", 100, "one\n", "one\nb\n"},
        {"half line", "one\ntw", 100, "one\ntw\n", "one\ntw\nb\n"},
        {"only a half line", "x", 100, "x\n", "x\nb\n"},
        {"a CR is no line end", "one\r", 100, "one\r\n", "one\r\nb\n"},
        {"the LF reaches the maximum", "1234", 5, "1234\n", "b\n"},
        {"at the maximum the file restarts instead", "12345", 5, "", "b\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        fs::create_directories(path_.parent_path());
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << c.before;
        auto file = LogFile::open(path_, c.max);
        ASSERT_TRUE(file) << file.error();
        EXPECT_EQ(contents(), c.at_open);
        EXPECT_EQ(file->size(), c.at_open.size());
        ASSERT_TRUE(file->append("b\n"));
        EXPECT_EQ(contents(), c.after_a_line);
        EXPECT_EQ(file->size(), c.after_a_line.size());
    }
}

// The user's name is part of the log folder; on Windows a narrow path cannot hold every name.
TEST_F(LogFileTest, OpensInAFolderNamedForTheUser) {
    for (const char8_t* name : {u8"Élodie", u8"Łukasz", u8"Zoë Ørsted-Çelik"}) {
        const fs::path path = dir_ / name / "logs" / "Travalto.log";
        auto file = LogFile::open(path);
        ASSERT_TRUE(file) << file.error();
        ASSERT_TRUE(file->append("première ligne\n"));
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "première ligne\n");
    }
}

#ifndef _WIN32
TEST_F(LogFileTest, ReportsAFailedWrite) {
    auto file = LogFile::open("/dev/full");
    ASSERT_TRUE(file) << file.error();
    const auto written = file->append("lost\n");
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("No space left on device"), std::string::npos)
        << written.error();
}

// The file size limit stands in for a disk that fills up in the middle of a line.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previous_handler_)(int) = nullptr;
};

TEST_F(LogFileTest, LeavesNoPartOfALineThatCouldNotBeWrittenWhole) {
    auto file = LogFile::open(path_);
    ASSERT_TRUE(file) << file.error();
    ASSERT_TRUE(file->append("first\n"));
    {
        const FileSizeLimit limit(10);
        const auto written = file->append("second line\n");
        ASSERT_FALSE(written);
        EXPECT_NE(written.error().find("cannot write"), std::string::npos) << written.error();
    }
    EXPECT_EQ(contents(), "first\n");
    EXPECT_EQ(file->size(), 6u);
    ASSERT_TRUE(file->append("third\n"));
    EXPECT_EQ(contents(), "first\nthird\n");
    EXPECT_EQ(file->size(), 12u);
}
#endif

TEST_F(LogFileTest, FailsToOpenWhenTheDirectoryCannotBeMade) {
    prefill(1);
    auto file = LogFile::open(path_ / "nested" / "Travalto.log");
    EXPECT_FALSE(file);
}

} // namespace
} // namespace travalto
