#pragma once

#include "core/command_table.h"

namespace travalto {

class SpareCallPage;
class WebHost;

// The commands of the call windows, made by `host`, the next one on the page `spare` keeps ready:
// show_incoming_call, close_incoming_call, show_call_mini and close_call_mini. Both outlive the
// table's use.
void add_call_commands(CommandTable& table, WebHost& host, SpareCallPage& spare);

} // namespace travalto
