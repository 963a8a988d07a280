#pragma once

#include "core/command_table.h"

namespace travalto {

class UpdateController;

// `check_for_updates`: the update information record as a JSON object.
QCoro::Task<CommandAnswer> check_for_updates_command(Shell& shell, CommandCaller caller,
                                                     nlohmann::json args);

// `download_and_install_update`: has the controller stage the newest release and launch it.
// Rejects with the staging failure or when there is nothing newer; answers null when the
// installer could not be started.
QCoro::Task<CommandAnswer> download_and_install_update_command(UpdateController& updates,
                                                               Shell& shell);

} // namespace travalto
