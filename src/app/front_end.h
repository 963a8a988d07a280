#pragma once

namespace travalto {

class AppBuilder;

// What shows the program's windows: the web engine with the sign-in page and the CRM, or, in a
// build without the web engine (TRAVALTO_WEB_ENGINE off), a plain placeholder main window. The
// build picks one source file for this: it registers the front end's plug-ins, before the
// program's own, which make and own what the front end's features share and add its commands
// beside the program's.
void add_front_end(AppBuilder& builder);

} // namespace travalto
