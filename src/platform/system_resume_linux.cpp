#include "platform/system_resume.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QString>
#include <QtGlobal>

namespace travalto {

namespace {

// logind's bus; a double of it runs on the session bus.
QDBusConnection logind_bus() {
    return qgetenv("TRAVALTO_LOGIND_BUS") == "session" ? QDBusConnection::sessionBus()
                                                       : QDBusConnection::systemBus();
}

// Receives logind's signal: true as the system goes to sleep, false once it is back.
class SleepListener : public QObject {
    Q_OBJECT
public:
    explicit SleepListener(SystemResume& resume)
        : QObject(&resume)
        , resume_(resume) {
        logind_bus().connect(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
            this, SLOT(prepare_for_sleep(bool)));
    }

public slots:
    void prepare_for_sleep(bool going_to_sleep) {
        if (!going_to_sleep) {
            emit resume_.resumed();
        }
    }

private:
    SystemResume& resume_;
};

} // namespace

SystemResume::SystemResume(QObject* parent)
    : QObject(parent) {
    new SleepListener(*this);
}

SystemResume::~SystemResume() = default;

} // namespace travalto

#include "system_resume_linux.moc"
