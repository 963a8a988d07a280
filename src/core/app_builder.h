#pragma once

#include "common/result.h"
#include "core/app_context.h"
#include "core/command_table.h"
#include "core/plugin.h"
#include "core/shell.h"

#include <functional>
#include <memory>
#include <vector>

class QApplication;

namespace travalto {

using SetupHook = std::function<Result<void>(Shell&)>;

// A built application, ready to run its event loop.
class Application {
public:
    Application(std::unique_ptr<QApplication> qt, std::unique_ptr<Shell> shell,
                std::vector<std::unique_ptr<Plugin>> plugins, SetupHook setup);
    ~Application();

    Shell& shell() { return *shell_; }

    // Opens the main window, runs the setup hook, then the event loop.
    // Returns the loop's exit code; a failure before the loop runs is fatal.
    int run();

private:
    std::unique_ptr<QApplication> qt_;
    std::unique_ptr<Shell> shell_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    SetupHook setup_;
};

// Assembles the application in a fixed order: plug-ins, commands, managed
// state and the setup hook are registered first; build() then creates the
// application and initialises the plug-ins in registration order.
class AppBuilder {
public:
    AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
    AppBuilder& commands(CommandTable table);
    template <class T> AppBuilder& manage(std::shared_ptr<T> state) {
        managed_.push_back([state](Shell& shell) { shell.manage(state); });
        return *this;
    }
    AppBuilder& setup(SetupHook hook);

    Result<std::unique_ptr<Application>> build(int& argc, char** argv, AppContext context);

private:
    std::vector<std::unique_ptr<Plugin>> plugins_;
    CommandTable commands_;
    std::vector<std::function<void(Shell&)>> managed_;
    SetupHook setup_;
};

} // namespace travalto
