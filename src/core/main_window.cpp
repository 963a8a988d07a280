#include "core/main_window.h"

#include "core/shell.h"
#include "platform/attention.h"
#include "platform/toast.h"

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

void ask_attention_for_main_window(Shell& shell) {
    if (QWidget* main = shell.window(QString::fromStdString(shell.config().main_window.label))) {
        ask_attention(*main);
    }
}

void reveal_main_window_on_toast_click(Shell& shell) {
    QObject::connect(&toast_events(), &ToastEvents::clicked, &shell,
                     [&shell] { reveal_main_window(shell); });
}

QCoro::Task<CommandAnswer> focus_main_window_command(Shell& shell, CommandCaller, nlohmann::json) {
    reveal_main_window(shell);
    co_return nlohmann::ordered_json(nullptr);
}

} // namespace travalto
