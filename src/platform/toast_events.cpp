#include "platform/toast.h"

#include <QCoreApplication>
#include <QPointer>

namespace travalto {

ToastEvents& toast_events() {
    static QPointer<ToastEvents> events;
    if (!events) {
        events = new ToastEvents(QCoreApplication::instance());
    }
    return *events;
}

} // namespace travalto
