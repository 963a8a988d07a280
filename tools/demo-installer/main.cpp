// Demo release installer: appends how it was started to a log file, waits a
// second and appends that it finished, so a test can see that it ran and that it
// outlived the program that launched it.
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace {

long current_pid() {
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(getpid());
#endif
}

long parent_pid() {
#ifdef _WIN32
    return 0;
#else
    return static_cast<long>(getppid());
#endif
}

std::string log_path() {
    if (const char* explicit_path = std::getenv("TRAVALTO_DEMO_INSTALLER_LOG");
        explicit_path != nullptr && *explicit_path != '\0') {
        return explicit_path;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
    return dir + "/travalto-demo-installer.log";
}

void append_line(const std::string& path, const std::string& line) {
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << line << '\n';
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    const std::string path = log_path();
    const long pid = current_pid();
    append_line(path, "pid=" + std::to_string(pid) + " ppid=" + std::to_string(parent_pid()) +
                          " argc=" + std::to_string(args.size()) + " args=" +
                          nlohmann::json(args).dump(-1, ' ', false,
                                                    nlohmann::json::error_handler_t::replace));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    append_line(path, "done pid=" + std::to_string(pid));
    return 0;
}
