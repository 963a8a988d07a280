#include "update/update_commands.h"

#include "core/shell.h"
#include "logging/log.h"
#include "update/apply_update.h"
#include "update/fetch_update_info.h"
#include "update/stage_update.h"

namespace travalto {

QCoro::Task<CommandAnswer> check_for_updates_command(Shell& shell, CommandCaller, nlohmann::json) {
    auto info = co_await fetch_update_info(shell.config(), shell.network());
    if (!info) {
        co_return info.failure();
    }
    co_return nlohmann::ordered_json(to_json(*info));
}

QCoro::Task<CommandAnswer> download_and_install_update_command(Shell& shell, CommandCaller,
                                                               nlohmann::json) {
    log_info(QStringLiteral("download_and_install_update : début"));
    auto staged = co_await stage_update(shell, StagingCaller::DownloadAndInstall);
    if (!staged) {
        co_return staged.failure();
    }
    if (!staged->has_value()) {
        co_return fail("Pas de mise à jour disponible");
    }
    co_await apply_update(shell);
    co_return nlohmann::ordered_json(nullptr);
}

} // namespace travalto
