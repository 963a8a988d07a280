#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace travalto {

// A navigation that the engine asks about: its address, whether it is the page's top-level
// document (not a frame's), and whether the user's click on a link started it.
struct Navigation {
    QUrl url;
    bool top_level = true;
    bool clicked = false;
    // A server's answer sends the page there.
    bool redirected = false;
};

enum class NavigationOutcome { follow, open_with_system, refuse };

// Where a navigation may go in a window whose top level may show the documents of `origins`, as
// url_origin() writes them (about:blank always; opaque origins only when "null" is listed). A
// top-level address elsewhere opens in the user's browser after a click and is refused otherwise;
// frames go where they like on the web, but never to the system's handlers, which only mailto and
// tel reach, and only from a click. No server's redirect leads to the program's own pages.
NavigationOutcome judge_navigation(const Navigation& navigation, const QStringList& origins);

// A refused address as the log writes it: its origin, or its scheme alone when it has none; never
// its path or query.
QString navigation_target_text(const QUrl& url);

} // namespace travalto
