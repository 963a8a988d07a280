#include "platform/system_resume.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>

#include <windows.h>

namespace travalto {

namespace {

// Windows broadcasts WM_POWERBROADCAST to every top-level window, Qt's own hidden ones
// included; PBT_APMRESUMEAUTOMATIC comes with every wake, whether or not a user is there.
class PowerBroadcastFilter : public QObject, public QAbstractNativeEventFilter {
public:
    explicit PowerBroadcastFilter(SystemResume& resume)
        : QObject(&resume)
        , resume_(resume) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~PowerBroadcastFilter() override {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            app->removeNativeEventFilter(this);
        }
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "windows_generic_MSG") {
            return false;
        }
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_POWERBROADCAST && msg->wParam == PBT_APMRESUMEAUTOMATIC) {
            emit resume_.resumed();
        }
        return false;
    }

private:
    SystemResume& resume_;
};

} // namespace

SystemResume::SystemResume(QObject* parent)
    : QObject(parent) {
    new PowerBroadcastFilter(*this);
}

SystemResume::~SystemResume() = default;

} // namespace travalto
