#include "shell/main_window.h"

#include "shell/shell.h"
#include "shell/web_window.h"

namespace travalto {

void reveal_main_window(Shell& shell) {
    if (WebWindow* main = shell.window(QStringLiteral("main"))) {
        main->reveal();
    }
}

} // namespace travalto
