#pragma once

#include "common/result.h"
#include "core/app_builder.h"
#include "core/app_context.h"
#include "core/command_table.h"

#include <functional>

namespace travalto::test {

// What an in-process test program builds before its tests run.
struct ShellTestSetup {
    AppContext context;
    CommandTable commands;
    // Run while the application is built, right after the web engine's plug-in, as the program's
    // own steps are: the page operations that the tests need, say.
    std::function<void(Shell&)> initialize;
    // Anything more for the builder, such as state the shell manages.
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

// The application that run_shell_tests() built, for the tests.
Application& app();
Shell& shell();

} // namespace travalto::test
