#include "tray/focus_main_window_command.h"

#include "shell/main_window.h"

namespace travalto {

QCoro::Task<CommandAnswer> focus_main_window_command(Shell& shell, const CommandCaller&,
                                                     nlohmann::json) {
    reveal_main_window(shell);
    co_return nlohmann::ordered_json(nullptr);
}

} // namespace travalto
