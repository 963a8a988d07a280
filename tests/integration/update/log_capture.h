#pragma once

#include <QString>
#include <QStringList>

namespace travalto::test {

// Records the program's own log records ("INFO text", "WARN text",
// "ERROR text") from every thread; other categories go to standard error.
class LogCapture {
public:
    static void install();
    static QStringList lines();
    static void clear();
};

} // namespace travalto::test
