#pragma once

#include "update/staged_handler.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace travalto {

class Shell;
class PendingUpdateCell;

// The tray's "check for updates": reminds of an installer already staged,
// says the program is up to date, or stages the newest release, offers the
// restart (`on_staged`) and shows the update-ready toast. Failures end it
// silently.
QCoro::Task<> manual_update_check(Shell& shell, std::shared_ptr<PendingUpdateCell> pending,
                                  StagedHandler on_staged);

} // namespace travalto
