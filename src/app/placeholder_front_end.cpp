#include "app/front_end.h"

#include "core/app_builder.h"
#include "core/plugin.h"

#include <QLabel>

namespace travalto {

namespace {

// The main window of a build without the web engine: the configured title and size, and a line
// of text where the sign-in page would be.
Result<void> set_placeholder_window_opener(Shell& shell) {
    shell.set_main_window_opener([](Shell& owner) -> Result<QWidget*> {
        const WindowConfig& main = owner.config().main_window;
        const QString label = QString::fromStdString(main.label);
        if (auto free = owner.label_free(label); !free) {
            return free.failure();
        }
        auto* window = new QLabel(QStringLiteral("Travalto"));
        window->setAlignment(Qt::AlignCenter);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QString::fromStdString(main.title));
        window->resize(main.width, main.height);
        owner.add_window(label, window);
        window->show();
        return window;
    });
    return {};
}

} // namespace

void add_front_end(AppBuilder& builder) {
    builder.plugin(std::make_unique<InitStep>("placeholder-window", set_placeholder_window_opener));
}

} // namespace travalto
