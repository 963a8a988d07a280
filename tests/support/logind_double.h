#pragma once

#include <QDBusConnection>

namespace travalto::test {

// logind as the program hears it on the session bus (the program listens there when
// TRAVALTO_LOGIND_BUS is "session", platform/system_resume.h): owns org.freedesktop.login1 on a
// connection of its own and sends the Manager's PrepareForSleep signal.
class LogindDouble {
public:
    LogindDouble();
    ~LogindDouble();
    LogindDouble(const LogindDouble&) = delete;
    LogindDouble& operator=(const LogindDouble&) = delete;

    // Whether it has the bus and logind's name.
    bool ready() const { return ready_; }
    // A sleep and the wake after it, as logind announces them.
    void sleep_and_wake();

private:
    QDBusConnection bus_;
    bool ready_ = false;
};

} // namespace travalto::test
