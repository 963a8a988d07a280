#pragma once

#include <QObject>

namespace travalto {

// Tells when the system has woken from sleep or hibernation. On Linux, logind's PrepareForSleep
// signal ending the sleep, on the system bus (on the session bus instead when the environment
// variable TRAVALTO_LOGIND_BUS is "session", for a double of logind); on Windows, the
// WM_POWERBROADCAST of an automatic resume that the program's windows receive. Make it once the
// application object exists; it listens for as long as it lives.
class SystemResume : public QObject {
    Q_OBJECT
public:
    explicit SystemResume(QObject* parent = nullptr);
    ~SystemResume() override;

signals:
    void resumed();
};

} // namespace travalto
