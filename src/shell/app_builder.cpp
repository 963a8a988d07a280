#include "shell/app_builder.h"

#include "shell/asset_scheme.h"
#include "shell/engine_switches.h"
#include "shell/fatal.h"
#include "shell/web_window.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QQuickWindow>
#include <QTimer>

namespace travalto {

WindowSpec main_window_spec(const AppConfig& config) {
    const WindowConfig& main = config.main_window;
    WindowSpec spec;
    spec.label = QString::fromStdString(main.label);
    spec.title = QString::fromStdString(main.title);
    spec.url = QUrl(Shell::local_origin() + QStringLiteral("/index.html"));
    spec.inner_size = QSize(main.width, main.height);
    spec.min_size = QSize(main.min_width, main.min_height);
    spec.resizable = main.resizable;
    spec.decorations = main.decorations;
    return spec;
}

Application::Application(std::unique_ptr<QApplication> qt, std::unique_ptr<Shell> shell,
                         std::vector<std::unique_ptr<Plugin>> plugins, SetupHook setup)
    : qt_(std::move(qt))
    , shell_(std::move(shell))
    , plugins_(std::move(plugins))
    , setup_(std::move(setup)) {}

Application::~Application() {
    plugins_.clear();
    shell_.reset();
    qt_.reset();
}

int Application::run() {
    QTimer::singleShot(0, shell_.get(), [this] {
        auto created = shell_->create_window(main_window_spec(shell_->config()));
        if (!created) {
            fail_fast("Failed to setup app: " + created.error());
        }
        if (setup_) {
            if (auto done = setup_(*shell_); !done) {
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

AppBuilder& AppBuilder::setup(SetupHook hook) {
    setup_ = std::move(hook);
    return *this;
}

Result<std::unique_ptr<Application>> AppBuilder::build(int& argc, char** argv, AppContext context) {
    const QStringList refused_switches = install_engine_switches(context.config.browser_args);
    register_asset_scheme();
    QCoreApplication::setApplicationName(QString::fromStdString(context.config.identifier));
    QCoreApplication::setApplicationVersion(QString::fromStdString(context.config.version));
    // No application display name: Qt would append it to every window title, and each window's
    // title is given whole by its spec.

#ifdef Q_OS_LINUX
    // Linux builds serve development and tests, mostly on machines without a GPU: the
    // software scene graph starts faster and uses less memory than Mesa's OpenGL there. With
    // it the web engine composites in software anyway, so the X11 connection need not load
    // OpenGL either (about 25 MiB and a few hundred milliseconds before the first window),
    // unless the environment asks for it.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
#endif
    auto qt = std::make_unique<QApplication>(argc, argv);
    qt->setQuitOnLastWindowClosed(false); // the shell ends the loop when its last window closes
    if (!context.icon.isNull()) {
        qt->setWindowIcon(QIcon(QPixmap::fromImage(context.icon)));
    }

    auto shell = std::make_unique<Shell>(std::move(context), std::move(commands_));
    for (const auto& apply : managed_) {
        apply(*shell);
    }
    for (const auto& plugin : plugins_) {
        if (auto initialized = plugin->initialize(*shell); !initialized) {
            return fail(std::string(plugin->name()) + ": " + initialized.error());
        }
    }
    // Only now does the log sink exist.
    log_refused_engine_switches(refused_switches);
    return std::make_unique<Application>(std::move(qt), std::move(shell), std::move(plugins_),
                                         std::move(setup_));
}

} // namespace travalto
