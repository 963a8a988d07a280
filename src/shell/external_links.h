#pragma once

class QUrl;
class QWebEnginePage;

namespace travalto {

class Shell;

// A link with target _blank or a window.open in a CRM page, to an http, https,
// mailto or tel address of elsewhere, opens with the system's default handler.
// Anything else still opens nothing.
void open_links_elsewhere(QWebEnginePage& page, const Shell& shell);

// Hands a link that the user followed to the system's default handler, and says so in the log.
void open_link_elsewhere(const QUrl& target);

} // namespace travalto
