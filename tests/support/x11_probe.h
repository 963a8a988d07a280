#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace travalto::test {

// Runs a program and returns its standard output (empty on failure).
QString run_tool(const QString& program, const QStringList& arguments, int timeout_ms = 10000);

// X11 ids of the visible windows that `xdotool search` finds by `criteria`, such as
// {"--classname", name}.
QStringList search_windows(const QStringList& criteria);

// X11 ids of the visible top-level windows whose title matches the regular expression.
QStringList find_windows(const QString& title_regex);

// Client-area geometry as the X server reports it (absolute position).
QRect x11_geometry(const QString& window_id);

// The _NET_WM_STATE atoms of a window, e.g. "_NET_WM_STATE_ABOVE".
QStringList x11_net_wm_state(const QString& window_id);

// A property as xprop prints it, e.g. "WM_NORMAL_HINTS"; text in UTF-8.
QString x11_property(const QString& window_id, const QString& property);

// The size of the X screen (the root window) in device pixels.
QSize x11_screen_size();

// Returns once the window manager has handled what this process asked of the X server
// and every request that reached the server before (a tool's move, resize or minimize):
// it asks the manager for the frame extents of a throwaway window and waits for the
// answer, which the manager gives in the order of its requests; then lets Qt handle
// the events that came of it. False: no answer in 20 s.
bool window_manager_sync();

// A real click of mouse button `button` ("1" left, "3" right) at a global logical point of
// `on`'s screen, through the X server, as a user's.
void x11_click(QPoint global_logical, const QString& button, const QWidget& on);

// Whether some client owns the X selection, e.g. "_NET_SYSTEM_TRAY_S0" once a tray runs.
bool x11_selection_owned(const QString& selection);

} // namespace travalto::test
