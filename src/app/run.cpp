#include "app/run.h"

#include "app/desktop_session.h"
#include "app/embedded_context.h"
#include "app/program_commands.h"
#include "app/setup_hook.h"
#include "app/single_instance.h"
#include "page_ops/dialog_plugin.h"
#include "page_ops/logging_plugin.h"
#include "page_ops/notification_plugin.h"
#include "page_ops/os_info_plugin.h"
#include "page_ops/process_plugin.h"
#include "page_ops/shell_integration_plugin.h"
#include "shell/app_builder.h"
#include "shell/fatal.h"
#include "shell/stack_thread.h"
#include "update/pending_update.h"

#include <QNetworkProxyFactory>

#include <cstdio>
#include <optional>

namespace travalto {

namespace {

constexpr std::size_t context_stack_bytes = 8 * 1024 * 1024;

} // namespace

int run(int& argc, char** argv, AppConfig config) {
    // A later start hands over to the running instance before it touches the log or the
    // web profile.
    auto claim = InstanceClaim::take(QString::fromStdString(config.identifier));
    if (!claim) {
        std::fprintf(stderr, "%s\n", claim.error().c_str());
        return 1;
    }
    if (!*claim) {
        return 0;
    }

    auto pending = std::make_shared<PendingUpdateCell>();

    AppBuilder builder;
    builder.plugin(std::make_unique<ShellIntegrationPlugin>());
    builder.plugin(std::make_unique<DialogPlugin>());
    builder.plugin(std::make_unique<NotificationPlugin>());
    builder.plugin(std::make_unique<OsInfoPlugin>());
    builder.plugin(std::make_unique<ProcessPlugin>());

    builder.plugin(std::make_unique<LoggingPlugin>());
    builder.commands(program_commands());
    builder.manage(pending);
    builder.setup([hook_pending = pending](Shell& shell) mutable {
        return run_setup_hook(shell, std::move(hook_pending));
    });

    std::optional<AppContext> context;
    if (auto built = run_on_thread_with_stack(
            context_stack_bytes, [&] { context = build_app_context(std::move(config)); });
        !built) {
        fail_fast("unable to create thread with 8MiB stack: " + built.error());
    }

    auto app = builder.build(argc, argv, std::move(*context));
    if (!app) {
        fail_fast("Erreur fatale au lancement de Travalto: " + app.error());
    }
    join_desktop_session((*app)->shell(), claim->get());
    // The web engine follows the system's proxy; the program's own requests do the same.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    return (*app)->run();
}

} // namespace travalto
