/*
 * Looks up the window labelled "main" on each call, so a closed one is skipped and the command
 * still answers null.
 */
#include "shell/main_window.h"

#include "shell/shell.h"
#include "shell/web_window.h"

namespace travalto {

void reveal_main_window(Shell& shell) {
    if (WebWindow* main = shell.window(QStringLiteral("main"))) {
        main->reveal();
    }
}

QCoro::Task<CommandAnswer> focus_main_window_command(Shell& shell, CommandCaller, nlohmann::json) {
    reveal_main_window(shell);
    co_return nlohmann::ordered_json(nullptr);
}

} // namespace travalto
