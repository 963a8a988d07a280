#include "logging/log_sink.h"

#include <gtest/gtest.h>

#include <fstream>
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
