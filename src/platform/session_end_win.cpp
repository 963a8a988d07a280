#include "platform/session_end.h"

#include <QGuiApplication>
#include <QObject>
#include <QSessionManager>

namespace travalto {

// Windows asks every program with WM_QUERYENDSESSION before it ends the session; Qt turns
// it into commitDataRequest. Quitting from there lets the event loop end and the web
// profile close normally before WM_ENDSESSION, after which the process is ended.
void quit_on_session_end(QObject* owner, std::function<void(const QString& reason)> quit) {
    QObject::connect(
        qGuiApp, &QGuiApplication::commitDataRequest, owner,
        [quit = std::move(quit)](QSessionManager&) {
            quit(QStringLiteral("fin de session Windows"));
        },
        Qt::DirectConnection);
}

} // namespace travalto
