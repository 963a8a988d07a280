#include "update/update_commands.h"

#include "core/shell.h"
#include "logging/log.h"
#include "update/fetch_update_info.h"
#include "update/update_controller.h"

namespace travalto {

// Tasks are named before they are awaited: GCC 12 destroys the temporaries of a co_await
// expression twice.

QCoro::Task<CommandAnswer> check_for_updates_command(Shell& shell, CommandCaller, nlohmann::json) {
    auto asking = fetch_update_info(shell.config(), shell.network());
    auto info = co_await asking;
    if (!info) {
        co_return info.failure();
    }
    co_return nlohmann::ordered_json(to_json(*info));
}

QCoro::Task<CommandAnswer> download_and_install_update_command(UpdateController& updates,
                                                               Shell& shell) {
    log_info(QStringLiteral("download_and_install_update : début"));
    auto staging = updates.stage(shell, StagingCaller::DownloadAndInstall);
    auto staged = co_await staging;
    if (!staged) {
        co_return staged.failure();
    }
    if (!staged->has_value()) {
        co_return fail("Pas de mise à jour disponible");
    }
    auto applying = updates.apply(shell);
    co_await applying;
    co_return nlohmann::ordered_json(nullptr);
}

} // namespace travalto
