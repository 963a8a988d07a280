#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class QWebEngineLoadingInfo;

namespace travalto {

// The program's own page in the main window while the CRM's server cannot be reached
// (shell/pages/hors-connexion.html): it names the cause in French from a word of its address and
// asks for a new try by loading itself again with "reessayer" in its query.

// The page's address, naming the cause of a failed load of the CRM.
QUrl outage_page_url(const QWebEngineLoadingInfo& failed_load);

// An address of the page, whatever its query.
bool is_outage_page(const QUrl& url);

// A load of the page that asks for a new try now: the page's own button, or any later load of
// that address.
bool asks_for_retry(const QWebEngineLoadingInfo& load);

// The content of one of the shell's own pages, read from the program's resources only when a
// page asks for it; empty for any other path.
QByteArray shell_page(const QString& path);

} // namespace travalto
