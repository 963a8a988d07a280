#include "core/app_builder.h"

#include "core/fatal.h"
#include "core/main_window.h"
#include "core/product_language.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTimer>

#include <string>
#include <utility>

namespace travalto {

Application::Application(std::unique_ptr<QApplication> qt, std::unique_ptr<Shell> shell,
                         std::vector<std::unique_ptr<Plugin>> plugins,
                         std::unique_ptr<SetupHook> setup)
    : qt_(std::move(qt))
    , shell_(std::move(shell))
    , plugins_(std::move(plugins))
    , setup_(std::move(setup)) {}

Application::~Application() {
    // The pages use what the plug-ins made, the web profile first of all.
    shell_->delete_windows();
    setup_.reset();
    while (!plugins_.empty()) {
        plugins_.pop_back();
    }
    shell_.reset();
    qt_.reset();
}

int Application::run() {
    QTimer::singleShot(0, shell_.get(), [this] {
        if (auto opened = shell_->open_main_window(); !opened) {
            fail_fast("Failed to setup app: " + opened.error());
        }
        if (setup_) {
            if (auto done = setup_->run(*shell_); !done) {
                fail_fast("Failed to setup app: error encountered during setup hook: " +
                          done.error());
            }
        }
    });
    return qt_->exec();
}

AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin) {
    plugins_.push_back(std::move(plugin));
    return *this;
}

AppBuilder& AppBuilder::commands(CommandTable table) {
    commands_ = std::move(table);
    return *this;
}

AppBuilder& AppBuilder::setup(std::unique_ptr<SetupHook> hook) {
    setup_ = std::move(hook);
    return *this;
}

Result<std::unique_ptr<Application>> AppBuilder::build(int& argc, char** argv, AppContext context) {
    for (const auto& plugin : plugins_) {
        plugin->prepare(context.config);
    }
    QCoreApplication::setApplicationName(QString::fromStdString(context.config.identifier));
    QCoreApplication::setApplicationVersion(QString::fromStdString(context.config.version));
    // No application display name: Qt would append it to every window title, and each window's
    // title is given whole by its spec.
    use_product_language();
    auto qt = std::make_unique<QApplication>(argc, argv);
    install_qt_translations(*qt);
    qt->setQuitOnLastWindowClosed(false); // the shell ends the loop when its last window closes
    if (QPixmap icon; icon.loadFromData(context.icon_png, "PNG")) {
        qt->setWindowIcon(QIcon(icon));
    }

    auto shell = std::make_unique<Shell>(std::move(context), std::move(commands_));
    reveal_main_window_on_toast_click(*shell);
    for (const auto& plugin : plugins_) {
        if (auto initialized = plugin->initialize(*shell); !initialized) {
            std::string failure = std::string(plugin->name()) + ": " + initialized.error();
            // What the plug-ins made goes while the shell and Qt still exist.
            shell->delete_windows();
            while (!plugins_.empty()) {
                plugins_.pop_back();
            }
            return fail(std::move(failure));
        }
    }
    for (const auto& plugin : plugins_) {
        plugin->started(*shell);
    }
    return std::make_unique<Application>(std::move(qt), std::move(shell), std::move(plugins_),
                                         std::move(setup_));
}

} // namespace travalto
