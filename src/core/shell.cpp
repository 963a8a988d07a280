#include "core/shell.h"

#include <QCoreApplication>

namespace travalto {

Shell::Shell(AppContext context, CommandTable commands)
    : config_(std::move(context.config))
    , assets_(std::move(context.assets))
    , commands_(std::move(commands))
    , clock_(context.clock ? std::move(context.clock) : std::make_shared<SystemClock>())
    , network_(context.network ? std::move(context.network) : plain_network_access()) {}

Shell::~Shell() {
    delete_windows();
}

void Shell::delete_windows() {
    const auto open = std::exchange(windows_, {});
    for (const QPointer<QWidget>& window : open) {
        delete window.data();
    }
    const auto closed = std::exchange(closing_, {});
    for (const QPointer<QWidget>& window : closed) {
        delete window.data();
    }
}

QWidget* Shell::window(const QString& label) const {
    return windows_.value(label).data();
}

Result<void> Shell::label_free(const QString& label) const {
    if (window(label)) {
        return fail("a webview with label `" + label.toStdString() + "` already exists");
    }
    return {};
}

void Shell::add_window(const QString& label, QWidget* window) {
    windows_.insert(label, window);
    connect(window, &QObject::destroyed, this, [this, label, window] {
        closing_.removeIf([window](const QPointer<QWidget>& closed) {
            return closed.isNull() || closed.data() == window;
        });
        forget_window(label, window);
    });
}

void Shell::window_closing(const QString& label, QWidget* window) {
    // A closing window leaves the registry at once: a show or a focus that arrives before its
    // deferred delete must not find it.
    closing_.append(window);
    forget_window(label, window);
}

void Shell::forget_window(const QString& label, const QObject* gone) {
    const auto found = windows_.find(label);
    if (found != windows_.end() && (found->isNull() || found->data() == gone)) {
        windows_.erase(found);
    }
    if (windows_.isEmpty()) {
        request_exit(0);
    }
}

Result<QWidget*> Shell::open_main_window() {
    if (QWidget* main = window(QString::fromStdString(config_.main_window.label))) {
        return main;
    }
    if (!open_main_) {
        return fail("no main window can be made");
    }
    return open_main_(*this);
}

void Shell::request_exit(int code) {
    QCoreApplication::exit(code);
}

} // namespace travalto
