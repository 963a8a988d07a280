#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

namespace travalto::test {

// One record of the program ("travalto_desktop") or of its pages ("webview").
struct LogRecord {
    QString category;
    QtMsgType type;
    QString message;
};

// Records, from every thread, the program's and its pages' log records, and
// every other warning of Qt and the web engine; everything also goes to
// standard error. Installed by run_shell_tests() for every in-process program.
class LogCapture {
public:
    static void install();
    // The program's own records since the last clear: "INFO text", "WARN text", "ERROR text".
    static QStringList lines();
    // The program's and the pages' records since the last clear, which this clears.
    static std::vector<LogRecord> take();
    static void clear();
    // The warnings of every other category, for the whole run.
    static QStringList warnings();
};

// The non-empty lines of a text file, such as the program's log on disk; none if it cannot be read.
QStringList file_lines(const QString& path);

} // namespace travalto::test
