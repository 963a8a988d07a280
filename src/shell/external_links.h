#pragma once

class QWebEnginePage;

namespace travalto {

class Shell;

// A link with target _blank or a window.open in a CRM page, to an http, https,
// mailto or tel address of elsewhere, opens with the system's default handler.
// Anything else still opens nothing.
void open_links_elsewhere(QWebEnginePage& page, const Shell& shell);

} // namespace travalto
