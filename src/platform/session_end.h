#pragma once

#include <QString>

#include <functional>

class QObject;

namespace travalto {

// Calls `quit` on the main thread, with the reason as text, when the system asks the
// program to end: SIGTERM or SIGINT on Linux, the end of the user's session on Windows.
// Call once the application object exists; `owner` bounds the handler's life.
void quit_on_session_end(QObject* owner, std::function<void(const QString& reason)> quit);

} // namespace travalto
