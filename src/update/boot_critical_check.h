#pragma once

#include "update/staged_handler.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

namespace travalto {

class Shell;
class PendingUpdateCell;

inline constexpr std::chrono::milliseconds boot_check_delay{4000};

// Four seconds after start (by the shell's clock): when the information endpoint announces an
// available, critical release and nothing is staged yet, stages it silently
// and offers the restart (`on_staged`) before the update-ready toast. Logs
// its failures and ends.
QCoro::Task<> boot_critical_check(Shell& shell, std::shared_ptr<PendingUpdateCell> pending,
                                  StagedHandler on_staged);

} // namespace travalto
