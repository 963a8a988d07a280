#include "logging/log_sink.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace travalto {
namespace {

TEST(LogSink, ReportsAFailedFileWriteOnStderrAndCarriesOn) {
    auto file = LogFile::open("/dev/full");
    ASSERT_TRUE(file);
    LogSink sink(std::move(file).value());

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    sink.write(LogLevel::Info, "travalto_desktop", "first");
    sink.write(LogLevel::Warn, "travalto_desktop", "second");
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_NE(out.find("[travalto_desktop][INFO] first\n"), std::string::npos);
    EXPECT_NE(out.find("[travalto_desktop][WARN] second\n"), std::string::npos);
    EXPECT_NE(err.find("log record dropped"), std::string::npos) << err;
}

TEST(LogSink, DropsDebugAndTraceFromEveryOutput) {
    LogSink sink(std::nullopt);
    ::testing::internal::CaptureStdout();
    sink.write(LogLevel::Debug, "qt.core", "hidden");
    sink.write(LogLevel::Trace, "travalto_desktop", "hidden");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(LogSink, NeverInterleavesLinesFromSeveralThreads) {
    namespace fs = std::filesystem;
    const fs::path path = fs::temp_directory_path() / "log-sink-threads.log";
    fs::remove(path);
    {
        auto file = LogFile::open(path);
        ASSERT_TRUE(file);
        LogSink sink(std::move(file).value());
        ::testing::internal::CaptureStdout();
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&sink, t] {
                for (int i = 0; i < 500; ++i) {
                    sink.write(LogLevel::Info, "t", std::string(100, static_cast<char>('a' + t)));
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        ::testing::internal::GetCapturedStdout();
    }
    std::ifstream in(path);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        const std::string body = line.substr(line.find("] ") + 2);
        EXPECT_EQ(body, std::string(100, body.front()));
    }
    EXPECT_EQ(lines, 2000);
    in.close(); // Windows removes no open file
    fs::remove(path);
}

// A page writing in a loop may take the budget and no more; every record left out is counted
// in the one line written before the next line that is written.
TEST(LogSink, PageRecordsTakeTheBudgetAndTheRestIsCountedOnce) {
    // Room for three page lines of this length and no refill to speak of while the test runs.
    const std::size_t page_line = format_log_line({}, "js", LogLevel::Info, "page 00").size();
    LogSink sink(std::nullopt, PageRecordBudget(3 * page_line, std::chrono::hours(1000)));
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 10; ++i) {
        sink.write(LogLevel::Info, "js", "page 0" + std::to_string(i));
    }
    sink.write(LogLevel::Warn, "travalto_desktop", "refused", RecordSource::Page);
    sink.write(LogLevel::Info, "travalto_desktop", "own line");
    sink.write(LogLevel::Info, "webview", "page again");
    sink.write(LogLevel::Info, "travalto_desktop", "own line again");
    const std::string out = ::testing::internal::GetCapturedStdout();

    std::vector<std::string> bodies;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        bodies.push_back(line.substr(line.find("] ") + 2));
    }
    EXPECT_EQ(bodies, (std::vector<std::string>{"page 00", "page 01", "page 02",
                                                "… 8 messages de la page omis", "own line",
                                                "… 1 messages de la page omis", "own line again"}))
        << out;
    EXPECT_NE(out.find("[travalto_desktop][WARN] … 8 messages de la page omis\n"),
              std::string::npos);
}

TEST(LogSink, CountsWhatWasLeftOutWhenItEnds) {
    ::testing::internal::CaptureStdout();
    {
        LogSink sink(std::nullopt, PageRecordBudget(0, std::chrono::hours(1)));
        sink.write(LogLevel::Error, "js", "left out");
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(out.find("] ") + 2), "… 1 messages de la page omis\n");
}

// Qt and the web engine end some of their records with a line break of their own: the line
// must not end in an escaped one. Line breaks anywhere else stay escaped.
TEST(LogSink, AQtRecordLosesOneFinalLineBreak) {
    const struct {
        const char* message;
        const char* line_end;
    } cases[] = {
        {"No suitable graphics backend found\n",
         "[default][WARN] No suitable graphics backend found\n"},
        {"Windows says\r\n", "[default][WARN] Windows says\n"},
        {"two\n\n", "[default][WARN] two\\n\n"},
        {"a\nb", "[default][WARN] a\\nb\n"},
        {"\n", "[default][WARN] \n"},
        {"none", "[default][WARN] none\n"},
    };
    install_console_log_sink();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ::testing::internal::CaptureStdout();
        qWarning("%s", c.message);
        const std::string out = ::testing::internal::GetCapturedStdout();
        ASSERT_GT(out.size(), 22u) << out;
        EXPECT_EQ(out.substr(22), c.line_end);
    }
    qInstallMessageHandler(nullptr);
}

TEST(PageRecordBudget, FillsAgainWithTimeUpToItsCapacity) {
    const PageRecordBudget::Clock::time_point start{};
    using std::chrono::minutes;
    PageRecordBudget budget(1000, std::chrono::hours(1));
    EXPECT_TRUE(budget.admit(1000, start));
    EXPECT_FALSE(budget.admit(1, start));
    EXPECT_FALSE(budget.admit(300, start + minutes(15))); // 250 bytes back
    EXPECT_TRUE(budget.admit(250, start + minutes(15)));
    EXPECT_TRUE(budget.admit(1000, start + minutes(1000))); // never more than full
    EXPECT_FALSE(budget.admit(1, start + minutes(1000)));
    EXPECT_EQ(budget.take_omitted(), 3u);
    EXPECT_EQ(budget.take_omitted(), 0u);
}

TEST(LogFilePath, LiesUnderTheLocalDataFolder) {
    const std::filesystem::path local_data = std::filesystem::temp_directory_path();
    const auto path = log_file_path(local_data, "fr.travalto.desktop", "Travalto");
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, local_data / "fr.travalto.desktop" / "logs" / "Travalto.log");
}

// The system may give no folder (an empty location): the log must not land in the working
// folder, and the start fails as with any log that cannot be opened.
TEST(LogFilePath, NoLocalDataFolderFailsAsAnUnopenableLog) {
    for (const std::filesystem::path local_data : {"", "share", "./share"}) {
        SCOPED_TRACE(local_data);
        const auto path = log_file_path(local_data, "fr.travalto.desktop", "Travalto");
        ASSERT_FALSE(path) << *path;
        EXPECT_EQ(path.error(), "cannot open fr.travalto.desktop/logs/Travalto.log: "
                                "no local application-data folder");
    }
}

} // namespace
} // namespace travalto
