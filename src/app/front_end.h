#pragma once

namespace travalto {

class AppBuilder;
class CommandTable;
class Shell;

// What shows the program's windows: the web engine with the sign-in page and the CRM, or, in a
// build without the web engine (TRAVALTO_WEB_ENGINE off), a plain placeholder main window. The
// build picks one source file for these three.

// Its plug-ins, registered before the program's own.
void add_front_end(AppBuilder& builder);
// Its commands, beside the program's.
void add_front_end_commands(CommandTable& table);
// What it starts once the tray and the boot-time check run.
void start_front_end(Shell& shell);

} // namespace travalto
