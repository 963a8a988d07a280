#include "update/manual_update_check.h"

#include "core/shell.h"
#include "update/pending_update.h"
#include "update/stage_update.h"
#include "update/update_toasts.h"

namespace travalto {

QCoro::Task<> manual_update_check(Shell& shell, std::shared_ptr<PendingUpdateCell> pending,
                                  StagedHandler on_staged) {
    if (const auto staged_version = pending->read().installer_version) {
        notify_update_already_staged(*staged_version);
        co_return;
    }
    auto staged = co_await stage_update(shell, StagingCaller::ManualCheck);
    if (!staged) {
        co_return;
    }
    if (!staged->has_value()) {
        notify_up_to_date(shell.config().version);
        co_return;
    }
    if (on_staged) {
        on_staged(shell, **staged);
    }
    notify_update_ready(**staged);
}

} // namespace travalto
