#pragma once

#include "core/command_table.h"

namespace travalto {

QCoro::Task<CommandAnswer> show_incoming_call(Shell& shell, CommandCaller caller,
                                              nlohmann::json args);
QCoro::Task<CommandAnswer> close_incoming_call(Shell& shell, CommandCaller caller,
                                               nlohmann::json args);
QCoro::Task<CommandAnswer> show_call_mini(Shell& shell, CommandCaller caller, nlohmann::json args);
QCoro::Task<CommandAnswer> close_call_mini(Shell& shell, CommandCaller caller, nlohmann::json args);

} // namespace travalto
