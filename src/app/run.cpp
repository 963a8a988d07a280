#include "app/run.h"

#include "app/desktop_session.h"
#include "app/embedded_context.h"
#include "app/front_end.h"
#include "app/program_commands.h"
#include "app/setup_hook.h"
#include "app/single_instance.h"
#include "app/start_refusal.h"
#include "core/app_builder.h"
#include "core/fatal.h"
#include "core/plugin.h"
#include "core/program_log.h"
#include "logging/log_sink.h"
#include "logging/standard_streams.h"
#include "platform/crash_handler.h"
#include "platform/stack_thread.h"
#include "update/update_controller.h"

#include <QNetworkProxyFactory>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace travalto {

namespace {

// The embedded context is built on a thread of its own with this stack: the Windows main thread
// has the executable's 1 MiB, and building the context must not depend on how deep it goes.
constexpr std::size_t context_stack_bytes = 8 * 1024 * 1024;

// Where a crash leaves its report: beside the log.
std::filesystem::path crash_folder(const AppConfig& config) {
    auto log_file = log_file_path(config.identifier, config.product_name);
    return log_file ? log_file->parent_path() : std::filesystem::path();
}

} // namespace

int run(int& argc, char** argv, AppConfig config) {
    // First: a fault from here on leaves a report, which the next start names in the log.
    const std::filesystem::path crash_reports = crash_folder(config);
    const std::string product_name = config.product_name;
    install_crash_handler(crash_reports, product_name);

    // A later start hands over to the running instance before it touches the log or the
    // web profile.
    auto claim = InstanceClaim::take(QString::fromStdString(config.identifier));
    if (!claim) {
        if (has_standard_error()) {
            std::fprintf(stderr, "%s\n", claim.error().c_str());
        }
        show_start_refusal(argc, argv, QString::fromUtf8(InstanceClaim::unanswered_message));
        return 1;
    }
    if (!*claim) {
        return 0;
    }

    // Made before the application and freed after it: the tray, the toasts, the single
    // instance and the update command reach it through the references handed out here.
    UpdateController updates;
    // An installer taking the program's place must not find it started again by Windows.
    QObject::connect(&updates, &UpdateController::launching, [] { restart_after_crash(false); });
    QObject::connect(&updates, &UpdateController::not_launched, [] { restart_after_crash(true); });
    AppBuilder builder;
    add_front_end(builder);
    builder.plugin(std::make_unique<InitStep>("log", install_program_log));
    builder.commands(program_commands(updates));
    builder.setup(std::make_unique<DesktopSetup>(updates));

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
    report_previous_crash(crash_reports, product_name);
    join_desktop_session((*app)->shell(), claim->get(), updates);
    // The web engine follows the system's proxy; the program's own requests do the same.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    return (*app)->run();
}

} // namespace travalto
