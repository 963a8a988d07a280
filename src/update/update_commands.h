#pragma once

#include "core/command_table.h"

namespace travalto {

// `check_for_updates`: the update information record as a JSON object.
QCoro::Task<CommandAnswer> check_for_updates_command(Shell& shell, CommandCaller caller,
                                                     nlohmann::json args);

// `download_and_install_update`: stages the newest release and launches it.
// Rejects with the staging failure or when there is nothing newer; answers
// null when the installer could not be started.
QCoro::Task<CommandAnswer> download_and_install_update_command(Shell& shell, CommandCaller caller,
                                                               nlohmann::json args);

} // namespace travalto
