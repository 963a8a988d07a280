#pragma once

#include <QString>

class QWebEnginePage;

namespace travalto {

class UserActs;

// The clipboard as Chrome gives it to the CRM: while `page` shows a document of the CRM origin
// it may write the clipboard (navigator.clipboard.writeText, write) and, for a few seconds after
// each click or key press of the user in its window, read it; other origins may do neither.
// `server_origin`: as crm_origin() writes it; `acts`: the page's.
void grant_clipboard_by_origin(QWebEnginePage& page, const QString& server_origin, UserActs& acts);

} // namespace travalto
