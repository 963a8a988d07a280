// A program that installs the crash handler and then faults on purpose: each fatal signal leaves
// the signal and a backtrace in a report beside the log and on standard error, and the note for
// the next start; the process then ends as it would have without the handler, or as the
// sanitizer that handled the signal before ends it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool under_address_sanitizer = true;
#else
constexpr bool under_address_sanitizer = false;
#endif
#else
constexpr bool under_address_sanitizer = false;
#endif

std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<fs::path> files_starting(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(prefix)) {
            found.push_back(entry.path());
        }
    }
    return found;
}

struct Ending {
    int status = 0;
    std::string standard_error;
};

// The probe, its standard error kept; a sanitizer's report goes to `folder`/asan.<pid>, not
// among the test run's reports, where it would fail the run.
Ending run_probe(const fs::path& folder, const char* fault) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        if (!std::string_view(*variable).starts_with("ASAN_OPTIONS=")) {
            environment.emplace_back(*variable);
        }
    }
    const char* options = std::getenv("ASAN_OPTIONS");
    environment.push_back(std::string("ASAN_OPTIONS=") + (options ? options : "") +
                          ":handle_segv=1:handle_sigbus=1:handle_sigfpe=1:handle_sigill=0:"
                          "handle_abort=0:log_path=" +
                          (folder / "asan").string());
    std::vector<char*> environment_pointers;
    for (auto& variable : environment) {
        environment_pointers.push_back(variable.data());
    }
    environment_pointers.push_back(nullptr);

    const fs::path standard_error = folder / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, standard_error.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = CRASH_PROBE;
    std::string folder_argument = (folder / "logs").string();
    std::string fault_argument = fault;
    char* arguments[] = {program.data(), folder_argument.data(), fault_argument.data(), nullptr};
    pid_t child = 0;
    Ending ending;
    EXPECT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, arguments,
                          environment_pointers.data()),
              0);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(waitpid(child, &ending.status, 0), child);
    ending.standard_error = read_file(standard_error);
    return ending;
}

TEST(CrashHandler, EachFatalSignalLeavesItsNameAndABacktraceThenEndsTheProcessAsBefore) {
    const struct {
        const char* fault;
        int signal;
        const char* name;
        const char* crashed_in;     // a frame of the backtrace
        const char* sanitizer_says; // AddressSanitizer handled this signal before the handler
    } faults[] = {
        {"null", SIGSEGV, "SIGSEGV", "crash_probe_write_null", "AddressSanitizer: SEGV"},
        {"null-in-thread", SIGSEGV, "SIGSEGV", "crash_probe_write_null", "AddressSanitizer: SEGV"},
        {"stack-overflow", SIGSEGV, "SIGSEGV", "crash_probe_recurse",
         "AddressSanitizer: stack-overflow"},
        {"truncated-file", SIGBUS, "SIGBUS", "crash_probe_read_truncated_file",
         "AddressSanitizer: BUS"},
        {"divide", SIGFPE, "SIGFPE", "crash_probe_divide_by_zero", "AddressSanitizer: FPE"},
        {"trap", SIGILL, "SIGILL", "crash_probe_trap", nullptr},
        {"abort", SIGABRT, "SIGABRT", "(main+", nullptr},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.fault);
        const fs::path folder =
            fs::temp_directory_path() / ("crash-handler-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder / "logs");
        const Ending ending = run_probe(folder, f.fault);

        const auto reports = files_starting(folder / "logs", "Travalto-crash-");
        ASSERT_EQ(reports.size(), 1u) << ending.standard_error;
        EXPECT_EQ(reports[0].extension(), ".txt");
        const std::string report = read_file(reports[0]);
        EXPECT_TRUE(report.starts_with(std::string("signal ") + f.name + "\n")) << report;
        EXPECT_NE(report.find(f.crashed_in), std::string::npos) << report;
        EXPECT_NE(report.find("crash_probe("), std::string::npos) << report;
        EXPECT_EQ(read_file(folder / "logs" / "Travalto-crash.note"),
                  std::string("signal ") + f.name);
        EXPECT_NE(ending.standard_error.find(report), std::string::npos) << ending.standard_error;

        if (under_address_sanitizer && f.sanitizer_says) {
            EXPECT_TRUE(WIFEXITED(ending.status) && WEXITSTATUS(ending.status) == 1)
                << ending.status;
            const auto sanitizer_reports = files_starting(folder, "asan.");
            ASSERT_EQ(sanitizer_reports.size(), 1u);
            EXPECT_NE(read_file(sanitizer_reports[0]).find(f.sanitizer_says), std::string::npos);
        } else {
            EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == f.signal)
                << ending.status;
        }
        fs::remove_all(folder);
    }
}

} // namespace
