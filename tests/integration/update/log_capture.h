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
    // Milliseconds since install() when `line` was recorded (-1: never), and now.
    static qint64 time_of(const QString& line);
    static qint64 now();
};

} // namespace travalto::test
