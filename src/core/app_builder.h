#pragma once

#include "common/result.h"
#include "core/app_context.h"
#include "core/command_table.h"
#include "core/plugin.h"
#include "core/shell.h"

#include <memory>
#include <vector>

class QApplication;

namespace travalto {

// What runs once on the main thread when the event loop starts, after the main window exists.
// What it makes it owns: the application frees it once the windows are gone, before the
// plug-ins, which made their parts earlier.
class SetupHook {
public:
    virtual ~SetupHook() = default;
    virtual Result<void> run(Shell& shell) = 0;
};

// A built application, ready to run its event loop. It frees its parts in the reverse of the
// order they were made: the windows with their pages, the setup hook, the plug-ins last
// registered first (each with what it made), the shell, then Qt.
class Application {
public:
    Application(std::unique_ptr<QApplication> qt, std::unique_ptr<Shell> shell,
                std::vector<std::unique_ptr<Plugin>> plugins, std::unique_ptr<SetupHook> setup);
    ~Application();

    Shell& shell() { return *shell_; }

    // Opens the main window, runs the setup hook, then the event loop.
    // Returns the loop's exit code; a failure before the loop runs is fatal.
    int run();

private:
    std::unique_ptr<QApplication> qt_;
    std::unique_ptr<Shell> shell_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    std::unique_ptr<SetupHook> setup_;
};

// Assembles the application in a fixed order: plug-ins, commands and the setup hook are
// registered first; build() then creates the application and initialises the plug-ins in
// registration order. A plug-in owns what it makes: what a later one uses, it hands on by
// reference.
class AppBuilder {
public:
    AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
    AppBuilder& commands(CommandTable table);
    AppBuilder& setup(std::unique_ptr<SetupHook> hook);

    Result<std::unique_ptr<Application>> build(int& argc, char** argv, AppContext context);

private:
    std::vector<std::unique_ptr<Plugin>> plugins_;
    CommandTable commands_;
    std::unique_ptr<SetupHook> setup_;
};

} // namespace travalto
