/*
 * Runs the demo HTTPS server from the command line: it settles the options and state directory,
 * prepares the release signer, binds, announces the port on stdout and serves until SIGINT or
 * SIGTERM. Bad options exit with 2, a failed setup with 1.
 */
#include "release_signer.h"
#include "server.h"
#include "server_options.h"

#include <pthread.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

namespace {

std::string make_temp_state_dir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "travalto-demo-server-XXXXXX").string();
    // mkdtemp creates the directory and overwrites the X characters in place, so pattern then
    // holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    return pattern;
}

} // namespace

int main(int argc, char** argv) {
    using namespace travalto;
    auto options = parse_server_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        std::cerr << "travalto-demo-server: " << options.error() << "\n" << server_usage;
        return 2;
    }
    bool own_state_dir = false;
    if (options->state_dir.empty()) {
        options->state_dir = make_temp_state_dir();
        own_state_dir = true;
        if (options->state_dir.empty()) {
            std::cerr << "travalto-demo-server: cannot create a state directory\n";
            return 1;
        }
    }

    // A client that hangs up mid-answer must not kill the server; SIGINT and SIGTERM
    // are taken by one thread that stops the server cleanly.
    signal(SIGPIPE, SIG_IGN);
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // Threads inherit the mask, so blocking must come before any thread starts; otherwise a signal
    // could end the process by default action instead of reaching sigtimedwait.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    auto signer =
        ReleaseSigner::create(options->installer, options->signing_key, options->state_dir);
    if (!signer) {
        std::cerr << "travalto-demo-server: " << signer.error() << "\n";
        return 1;
    }
    // The default release is signed before the first client asks.
    if (auto first = (*signer)->signature_file({TRAVALTO_NEXT_VERSION, false, false, false});
        !first) {
        std::cerr << "travalto-demo-server: " << first.error() << "\n";
        return 1;
    }

    // Copied because options is moved into the server on the next line, and the cleanup at the end
    // still needs the path.
    const std::string state_dir = options->state_dir;
    DemoServer server(std::move(options).value(), std::move(signer).value());
    const auto port = server.bind();
    if (!port) {
        std::cerr << "travalto-demo-server: " << port.error() << "\n";
        return 1;
    }

    std::atomic<bool> finished{false};
    std::thread signal_thread([&server, &finished, stop_signals] {
        // The 200 ms timeout lets the thread notice finished when run() returns without a signal,
        // so the join below cannot hang.
        const timespec poll{0, 200'000'000};
        while (!finished) {
            if (sigtimedwait(&stop_signals, nullptr, &poll) > 0) {
                server.stop();
                return;
            }
        }
    });

    std::printf("listening on https://127.0.0.1:%d\n", *port);
    // Stdout is block-buffered when piped; without the flush a parent process waiting for this
    // line would not see it.
    std::fflush(stdout);
    server.run();

    finished = true;
    signal_thread.join();
    // Only a directory created here is deleted; one given in the options is left alone.
    if (own_state_dir) {
        std::error_code ignored;
        std::filesystem::remove_all(state_dir, ignored);
    }
    return 0;
}
