#pragma once

#include "common/result.h"
#include "core/app_builder.h"
#include "core/app_context.h"
#include "core/command_table.h"

#include <functional>

namespace travalto {
class PageOperations;
class SpareCallPage;
class TrayRegistry;
class WebHost;
} // namespace travalto

namespace travalto::test {

class ManualClock;

// What an in-process test program builds before its tests run.
struct ShellTestSetup {
    AppContext context;
    // The call windows' commands join them, as the program's front end adds them.
    CommandTable commands;
    // When set, the page operations exist, made while the application is built right after the
    // web engine's plug-in as the program's front end makes them (with the shell's own
    // operations), and this adds the families that the tests need.
    std::function<void(PageOperations&)> page_operations;
    // Anything more for the builder, such as a plug-in of the test's own.
    std::function<void(AppBuilder&)> configure;
    // Opens the program's main window on the sign-in page before the tests, as the program does.
    bool main_window = false;
    // Once the application is built, before the tests: what they need beside it.
    std::function<Result<void>(Application&)> prepare;
    // After the tests, while the application still exists.
    std::function<void()> finish;
    // Once the application is gone: false fails the program.
    std::function<bool()> after_end;
};

// The main of every test program that builds the shell in its own process: reads GoogleTest's
// flags, installs the LogCapture, builds the application with the web engine's plug-in and
// `setup`, runs every test, then ends the application. A failure to build or prepare ends the
// program with status 2.
int run_shell_tests(int argc, char** argv, ShellTestSetup setup);

// Puts the shell of `setup` on a manual clock, which the tests move; the setup owns it.
ManualClock& use_manual_clock(ShellTestSetup& setup);

// The application that run_shell_tests() built, for the tests, and the parts it shares, owned
// as the program owns its own: made while it is built, freed once its windows are gone.
Application& app();
Shell& shell();
WebHost& web_host();
// Only where the setup asked for them.
PageOperations& page_operations();
// Keeps no page until a test calls keep().
SpareCallPage& spare_call_page();
// The tray a test builds (tray/tray.h), empty until then.
TrayRegistry& tray_registry();

} // namespace travalto::test
