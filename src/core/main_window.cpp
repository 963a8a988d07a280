#include "core/main_window.h"

#include "core/shell.h"

#include <QWidget>

namespace travalto {

void reveal_window(QWidget& window) {
    window.show();
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.raise();
    window.activateWindow();
}

void reveal_main_window(Shell& shell) {
    if (QWidget* main = shell.window(QString::fromStdString(shell.config().main_window.label))) {
        reveal_window(*main);
    }
}

QCoro::Task<CommandAnswer> focus_main_window_command(Shell& shell, CommandCaller, nlohmann::json) {
    reveal_main_window(shell);
    co_return nlohmann::ordered_json(nullptr);
}

} // namespace travalto
