#include "shell/user_presses.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWebEngineView>
#include <QWindow>

namespace travalto {

UserPresses& UserPresses::watch() {
    static QPointer<UserPresses> watcher;
    if (!watcher) {
        watcher = new UserPresses(qApp);
        qApp->installEventFilter(watcher);
    }
    return *watcher;
}

bool UserPresses::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The system's input reaches a top-level window first; only then is it sent on.
    if ((type != QEvent::MouseButtonPress && type != QEvent::KeyPress &&
         type != QEvent::TouchBegin) ||
        !event->spontaneous() || !watched->isWindowType()) {
        return false;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != watched) {
            continue;
        }
        auto* view = qobject_cast<QWebEngineView*>(top);
        if (view && view->page()) {
            emit pressed(view->page());
        }
        break;
    }
    return false;
}

} // namespace travalto
