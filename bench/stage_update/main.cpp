// Stages an installer from the local server double the way the program does
// (manifest check, streamed download, signature check, rename into place) and
// compares it, in the same run, with `curl -o` followed by `minisign -V` on
// the same file: wall time and memory, for each size and signature kind.
//
// Every measured staging runs in a child process of its own (this program
// with --child), so that its peak RSS growth is its own.
#include "config/app_config.h"
#include "summary.h"
#include "update/update_channel.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QTimer>
#include <nlohmann/json.hpp>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using travalto::bench::add_summary_row;
using travalto::bench::figure_text;
using Clock = std::chrono::steady_clock;
using travalto::Result;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string to_base64(const std::string& bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();
    return out;
}

std::string from_base64(const std::string& text) {
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return {};
    }
    out.resize(length);
    return out;
}

// A field of /proc/self/status, in kB.
long status_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
        }
    }
    return -1;
}

// ---------------------------------------------------------------- child

// One staging, as the program does it; prints "ms peak_growth_kb anon_growth_kb".
int run_child(const std::string& origin, const std::string& target) {
    int argc = 1;
    char name[] = "stage_update_bench";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    travalto::AppConfig config = travalto::config_for_origin(origin);
    config.update_pubkey = to_base64(read_text(PUBLIC_KEY));
    auto channel = travalto::UpdateChannel::from_config(
        config, [] { return std::make_unique<QNetworkAccessManager>(); });
    if (!channel) {
        std::fprintf(stderr, "%s\n", channel.error().c_str());
        return 1;
    }

    const long baseline = status_kb("VmRSS");
    const long anon_baseline = status_kb("RssAnon");
    std::ofstream("/proc/self/clear_refs") << "5"; // resets the peak (VmHWM) to now
    long anon_peak = anon_baseline;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&anon_peak] { anon_peak = std::max(anon_peak, status_kb("RssAnon")); });
    sampler.start(5);

    const auto start = Clock::now();
    auto staging = [&]() -> QCoro::Task<Result<void>> {
        auto checking = channel->check();
        auto checked = co_await checking;
        if (!checked) {
            co_return checked.failure();
        }
        if (!checked->has_value()) {
            co_return travalto::fail("no release offered");
        }
        auto downloading = channel->download(std::move(**checked), target, {});
        co_return co_await downloading;
    };
    const Result<void> staged = QCoro::waitFor(staging());
    const auto elapsed = Clock::now() - start;
    // The network clients that the staging handed to deleteLater go now, with their TLS state:
    // no event loop runs after this one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    anon_peak = std::max(anon_peak, status_kb("RssAnon"));
    if (!staged) {
        std::fprintf(stderr, "staging failed: %s\n", staged.error().c_str());
        return 1;
    }
    std::printf("%.1f %ld %ld\n", std::chrono::duration<double, std::milli>(elapsed).count(),
                status_kb("VmHWM") - baseline, anon_peak - anon_baseline);
    return 0;
}

// ---------------------------------------------------------------- parent

struct Run {
    double ms = 0;
    long rss_kb = 0;  // ours: peak growth; peer: the larger max RSS of its two programs
    long anon_kb = 0; // ours only: peak growth of anonymous memory
};

// Runs a program, waits for it; its wall time and max RSS.
std::optional<Run> run_program(const std::vector<std::string>& args, std::string* output) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        return std::nullopt;
    }
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fds[1], STDOUT_FILENO);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        std::vector<char*> argv;
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipe_fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto elapsed = Clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed: %s\n", args.front().c_str());
        return std::nullopt;
    }
    if (output != nullptr) {
        *output = text;
    }
    return Run{std::chrono::duration<double, std::milli>(elapsed).count(), usage.ru_maxrss, 0};
}

std::string self_path() {
    return fs::read_symlink("/proc/self/exe").string();
}

class Server {
public:
    bool start(const fs::path& installer, const fs::path& state_dir) {
        std::ostringstream command;
        command << "'" << CERTS_SCRIPT << "' '" << CERTS_DIR << "/ca' '" << CERTS_DIR << "/certs'";
        if (std::system(command.str().c_str()) != 0) {
            return false;
        }
        int out[2];
        if (pipe(out) != 0) {
            return false;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            const std::string cert = CERTS_DIR "/certs/cert.pem";
            const std::string key = CERTS_DIR "/certs/key.pem";
            execl(DEMO_SERVER, DEMO_SERVER, "--port", "0", "--cert", cert.c_str(), "--key",
                  key.c_str(), "--signing-key", SIGNING_KEY, "--installer", installer.c_str(),
                  "--state-dir", state_dir.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n') {
            line += c;
        }
        close(out[0]);
        const std::string prefix = "listening on ";
        if (line.rfind(prefix, 0) != 0) {
            return false;
        }
        origin_ = line.substr(prefix.size());
        return true;
    }

    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    ~Server() { stop(); }

    const std::string& origin() const { return origin_; }

    bool set(const std::string& patch) const {
        return run_program({"curl", "-sf", "--cacert", ca(), "-X", "POST", "-H",
                            "Content-Type: application/json", "-H", "X-Travalto-Control: 1",
                            origin_ + "/__control/set", "-d", patch},
                           nullptr)
            .has_value();
    }

    // The release's address and its signature file, as the manifest gives them.
    std::optional<std::pair<std::string, std::string>> release() const {
        std::string body;
        if (!run_program(
                {"curl", "-sf", "--cacert", ca(),
                 origin_ +
                     "/updates/check.php?target=windows&arch=x86_64&version=" TRAVALTO_VERSION},
                &body)) {
            return std::nullopt;
        }
        const auto manifest = nlohmann::json::parse(body, nullptr, false);
        if (manifest.is_discarded()) {
            return std::nullopt;
        }
        const auto& entry = manifest["platforms"]["windows-x86_64"];
        return std::pair{entry["url"].get<std::string>(),
                         from_base64(entry["signature"].get<std::string>())};
    }

    static std::string ca() { return std::string(CERTS_DIR) + "/ca/rootCA.pem"; }

private:
    pid_t pid_ = -1;
    std::string origin_;
};

// Incompressible bytes, `megabytes` × 10^6 of them.
bool make_installer(const fs::path& path, int megabytes) {
    if (fs::exists(path) && fs::file_size(path) == std::uintmax_t(megabytes) * 1'000'000) {
        return true;
    }
    std::ofstream out(path, std::ios::binary);
    std::mt19937_64 random(megabytes);
    std::vector<std::uint64_t> block(125'000);
    for (int i = 0; i < megabytes; ++i) {
        std::generate(block.begin(), block.end(), random);
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(block.size() * sizeof(std::uint64_t)));
    }
    return static_cast<bool>(out);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

long median(std::vector<long> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Row {
    int megabytes = 0;
    const char* kind = "";
    std::vector<double> ours_ms, peer_ms;
    std::vector<long> ours_rss, ours_anon, peer_rss;
};

std::vector<int> parse_sizes(const std::string& text) {
    std::vector<int> sizes;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        sizes.push_back(std::atoi(item.c_str()));
    }
    return sizes;
}

int run_parent(const std::vector<int>& sizes, int runs, const fs::path& work) {
    fs::create_directories(work);
    std::vector<Row> rows;
    for (const int megabytes : sizes) {
        const fs::path installer = work / ("installer-" + std::to_string(megabytes) + "MB.bin");
        if (!make_installer(installer, megabytes)) {
            std::fprintf(stderr, "cannot write %s\n", installer.c_str());
            return 1;
        }
        Server server;
        if (!server.start(installer, work / "server-state")) {
            std::fprintf(stderr, "the server double did not start\n");
            return 1;
        }
        for (const bool legacy : {false, true}) {
            Row row{megabytes, legacy ? "Ed" : "ED", {}, {}, {}, {}, {}};
            const auto release = server.set(std::string(R"({"download":{"legacy_signature":)") +
                                            (legacy ? "true" : "false") + "}}")
                                     ? server.release()
                                     : std::nullopt;
            if (!release) {
                std::fprintf(stderr, "no release from the server double\n");
                return 1;
            }
            const fs::path signature = work / "peer.exe.minisig";
            std::ofstream(signature, std::ios::binary) << release->second;
            const fs::path ours = work / "Travalto_Update_v" TRAVALTO_NEXT_VERSION ".exe";
            const fs::path peer = work / "peer.exe";
            for (int run = 0; run < runs; ++run) {
                // Who goes first alternates, so neither always meets a warmer cache.
                for (int turn = 0; turn < 2; ++turn) {
                    if ((turn == 0) == (run % 2 == 0)) {
                        std::string output;
                        if (!run_program({self_path(), "--child", server.origin(), ours.string()},
                                         &output)) {
                            return 1;
                        }
                        double ms = 0;
                        long rss = 0;
                        long anon = 0;
                        std::sscanf(output.c_str(), "%lf %ld %ld", &ms, &rss, &anon);
                        row.ours_ms.push_back(ms);
                        row.ours_rss.push_back(rss);
                        row.ours_anon.push_back(anon);
                        fs::remove(ours);
                    } else {
                        const auto fetched = run_program({"curl", "-sf", "--cacert", Server::ca(),
                                                          "-o", peer.string(), release->first},
                                                         nullptr);
                        const auto verified =
                            fetched ? run_program({"minisign", "-Vq", "-p", PUBLIC_KEY, "-m",
                                                   peer.string(), "-x", signature.string()},
                                                  nullptr)
                                    : std::nullopt;
                        if (!verified) {
                            return 1;
                        }
                        row.peer_ms.push_back(fetched->ms + verified->ms);
                        row.peer_rss.push_back(std::max(fetched->rss_kb, verified->rss_kb));
                        fs::remove(peer);
                    }
                }
            }
            rows.push_back(std::move(row));
        }
        server.stop();
    }

    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("\nStaging an installer from the server double on loopback (HTTPS), median of %d\n"
                "runs; peer: curl -o, then minisign -V, same file, same run. Load average "
                "%.2f %.2f %.2f.\n\n",
                runs, load[0], load[1], load[2]);
    std::printf("| size   | sig | program s | peer s | time ratio | program peak RSS growth MB "
                "(anonymous) | peer max RSS MB |\n");
    std::printf("|--------|-----|-----------|--------|------------|-------------------------"
                "-------------|-----------------|\n");
    for (const Row& row : rows) {
        const double ours = median(row.ours_ms) / 1000;
        const double peer = median(row.peer_ms) / 1000;
        const double ratio = peer > 0 ? ours / peer : 0.0;
        std::printf("| %4d MB | %s  | %9.2f | %6.2f | %9.2fx | %25.1f (%6.1f) | %15.1f |\n",
                    row.megabytes, row.kind, ours, peer, ratio,
                    static_cast<double>(median(row.ours_rss)) / 1024,
                    static_cast<double>(median(row.ours_anon)) / 1024,
                    static_cast<double>(median(row.peer_rss)) / 1024);
        // Formatted, not concatenated: at -O3 GCC 12's -Wrestrict misfires on string concatenation.
        char time_figure[64];
        char rss_figure[64];
        std::snprintf(time_figure, sizeof time_figure, "%d MB, %s: time (s)", row.megabytes,
                      row.kind);
        std::snprintf(rss_figure, sizeof rss_figure, "%d MB, %s: peak RSS growth (MB)",
                      row.megabytes, row.kind);
        const bool goal = std::string_view(row.kind) == "ED";
        add_summary_row({"staging an update", time_figure, figure_text(ours, 2),
                         figure_text(peer, 2), figure_text(ratio, 2), goal ? "<= 1.10" : "-"});
        add_summary_row({"staging an update", rss_figure,
                         figure_text(static_cast<double>(median(row.ours_rss)) / 1024, 1),
                         figure_text(static_cast<double>(median(row.peer_rss)) / 1024, 1), "-",
                         goal ? "travalto <= 32" : "-"});
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        return run_child(argv[2], argv[3]);
    }
    std::vector<int> sizes = {50, 200, 800};
    int runs = 3;
    fs::path work = fs::temp_directory_path() / "stage-update-bench";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--sizes") {
            sizes = parse_sizes(argv[i + 1]);
        } else if (option == "--runs") {
            runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (option == "--work-dir") {
            work = argv[i + 1];
        } else {
            std::fprintf(stderr, "usage: %s [--sizes 50,200,800] [--runs 3] [--work-dir DIR]\n",
                         argv[0]);
            return 2;
        }
    }
    if (sodium_init() < 0) {
        return 1;
    }
    return run_parent(sizes, runs, work);
}
