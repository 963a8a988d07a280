#include "shell/web_engine_plugin.h"

#include "config/app_config.h"
#include "core/shell.h"
#include "shell/access.h"
#include "shell/asset_scheme.h"
#include "shell/downloads.h"
#include "shell/engine_switches.h"
#include "shell/web_host.h"
#include "shell/web_window.h"

#include <QQuickWindow>

namespace travalto {

WindowSpec main_window_spec(const AppConfig& config) {
    const WindowConfig& main = config.main_window;
    WindowSpec spec;
    spec.label = QString::fromStdString(main.label);
    spec.title = QString::fromStdString(main.title);
    spec.url = QUrl(WebHost::local_origin() + QStringLiteral("/index.html"));
    spec.inner_size = QSize(main.width, main.height);
    spec.min_size = QSize(main.min_width, main.min_height);
    spec.resizable = main.resizable;
    spec.decorations = main.decorations;
    spec.page_keys = true;
    spec.origins = {WebHost::local_origin()};
    for (const std::string& address : config.main_window_origins) {
        // A malformed entry must not let in every page without an origin.
        if (const QString origin = url_origin(QUrl(QString::fromStdString(address)));
            origin != QLatin1String("null")) {
            spec.origins.append(origin);
        }
    }
    return spec;
}

WebEnginePlugin::WebEnginePlugin() = default;

WebEnginePlugin::~WebEnginePlugin() = default;

void WebEnginePlugin::prepare(const AppConfig& config) {
    refused_switches_ = install_engine_switches(config.browser_args);
    register_asset_scheme();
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
}

Result<void> WebEnginePlugin::initialize(Shell& shell) {
    // Pages reach the program's commands through the bridge, by their origin.
    const QString server_origin = crm_origin(shell);
    shell.command_table().define(
        CommandTable::program_family,
        {.access =
             [server_origin](const QString& name, const QString&, const QString& page_origin) {
                 return check_command_origin(name, page_origin, server_origin);
             },
         .warn_on_refusal = true,
         .not_found = QStringLiteral("Command %1 not found"),
         .too_large = QStringLiteral("invalid args for command `%1`: arguments exceed %2 bytes"),
         .not_json = QStringLiteral("invalid args for command `%1`: not valid JSON"),
         .handlers = {}});
    host_ = std::make_unique<WebHost>(shell);
    save_crm_downloads(*host_);
    shell.set_main_window_opener([&host = *host_](Shell& owner) -> Result<QWidget*> {
        auto created = host.create_window(main_window_spec(owner.config()));
        if (!created) {
            return fail(created.error());
        }
        return static_cast<QWidget*>(*created);
    });
    return {};
}

void WebEnginePlugin::started(Shell&) {
    // Only now does the log sink exist.
    log_refused_engine_switches(refused_switches_);
}

} // namespace travalto
