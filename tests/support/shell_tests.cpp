#include "support/shell_tests.h"

#include "calls/call_commands.h"
#include "calls/spare_call_page.h"
#include "core/plugin.h"
#include "core/shell.h"
#include "page_ops/page_operations.h"
#include "shell/web_engine_plugin.h"
#include "shell/web_host.h"
#include "shell/web_window.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/run_all_tests.h"
#include "tray/tray_registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

namespace travalto::test {
namespace {

// What the tests share beside the web engine's host, made as the program's front end makes its
// own, right after the web engine's plug-in, and freed before it.
class TestParts final : public Plugin {
public:
    TestParts(const WebEnginePlugin& engine, std::function<void(PageOperations&)> operations)
        : engine_(engine)
        , add_operations_(std::move(operations)) {}

    const char* name() const override { return "test"; }

    Result<void> initialize(Shell& shell) override {
        WebHost& host = engine_.host();
        if (add_operations_) {
            add_operations_(operations_.emplace(shell, host));
        }
        add_call_commands(shell.command_table(), host, spare_.emplace(shell, host));
        return {};
    }

    const WebEnginePlugin& engine_;
    std::function<void(PageOperations&)> add_operations_;
    TrayRegistry tray_;
    std::optional<PageOperations> operations_;
    std::optional<SpareCallPage> spare_;
};

Application* running = nullptr;
const WebEnginePlugin* engine = nullptr;
TestParts* parts = nullptr;

} // namespace

int run_shell_tests(int argc, char** argv, ShellTestSetup setup) {
    ::testing::InitGoogleTest(&argc, argv);
    LogCapture::install();
    AppBuilder builder;
    auto web_engine = std::make_unique<WebEnginePlugin>();
    auto test_parts = std::make_unique<TestParts>(*web_engine, std::move(setup.page_operations));
    engine = web_engine.get();
    parts = test_parts.get();
    builder.plugin(std::move(web_engine));
    builder.plugin(std::move(test_parts));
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
        if (auto opened = web_host().create_window(main_window_spec(shell().config())); !opened) {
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
    engine = nullptr;
    parts = nullptr;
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

WebHost& web_host() {
    return engine->host();
}

PageOperations& page_operations() {
    return parts->operations_.value();
}

SpareCallPage& spare_call_page() {
    return parts->spare_.value();
}

TrayRegistry& tray_registry() {
    return parts->tray_;
}

ManualClock& use_manual_clock(ShellTestSetup& setup) {
    auto clock = std::make_shared<ManualClock>();
    setup.context.clock = clock;
    return *clock;
}

} // namespace travalto::test
