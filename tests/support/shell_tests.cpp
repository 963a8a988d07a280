#include "support/shell_tests.h"

#include "core/plugin.h"
#include "shell/web_engine_plugin.h"
#include "shell/web_host.h"
#include "shell/web_window.h"
#include "support/log_capture.h"
#include "support/run_all_tests.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <utility>

namespace travalto::test {
namespace {

Application* running = nullptr;

} // namespace

int run_shell_tests(int argc, char** argv, ShellTestSetup setup) {
    ::testing::InitGoogleTest(&argc, argv);
    LogCapture::install();
    AppBuilder builder;
    builder.plugin(std::make_unique<WebEnginePlugin>());
    if (setup.initialize) {
        builder.plugin(std::make_unique<InitStep>(
            "test", [initialize = std::move(setup.initialize)](Shell& shell) -> Result<void> {
                initialize(shell);
                return {};
            }));
    }
    builder.commands(std::move(setup.commands));
    if (setup.configure) {
        setup.configure(builder);
    }
    auto built = builder.build(argc, argv, std::move(setup.context));
    if (!built) {
        std::fprintf(stderr, "%s\n", built.error().c_str());
        return 2;
    }
    running = built->get();
    if (setup.main_window) {
        if (auto opened = web_host(shell()).create_window(main_window_spec(shell().config()));
            !opened) {
            std::fprintf(stderr, "%s\n", opened.error().c_str());
            return 2;
        }
    }
    if (setup.prepare) {
        if (const Result<void> prepared = setup.prepare(*running); !prepared) {
            std::fprintf(stderr, "%s\n", prepared.error().c_str());
            return 2;
        }
    }
    int result = run_all_tests();
    if (setup.finish) {
        setup.finish();
    }
    running = nullptr;
    built->reset();
    if (setup.after_end && !setup.after_end()) {
        result = 1;
    }
    return result;
}

Application& app() {
    return *running;
}

Shell& shell() {
    return running->shell();
}

} // namespace travalto::test
