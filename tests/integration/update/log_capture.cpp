/*
 * Splits Qt's messages by category: those of "travalto_desktop" are echoed to standard error and
 * kept as "LEVEL text" lines, the rest are only echoed. One mutex guards the shared list, since Qt
 * calls the handler on the thread that logs.
 */
#include "log_capture.h"

#include <QtGlobal>

#include <cstdio>
#include <mutex>

namespace travalto::test {
namespace {

std::mutex mutex;
QStringList recorded;

const char* level_name(QtMsgType type) {
    switch (type) {
    case QtWarningMsg:
        return "WARN";
    case QtCriticalMsg:
    case QtFatalMsg:
        return "ERROR";
    case QtDebugMsg:
        return "DEBUG";
    case QtInfoMsg:
        return "INFO";
    }
    return "?";
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && qstrcmp(context.category, "travalto_desktop") == 0) {
        const QString line = QString::fromLatin1(level_name(type)) + QLatin1Char(' ') + message;
        std::fprintf(stderr, "log: %s\n", line.toUtf8().constData());
        // Taken after the echo, so writing to standard error does not hold up a reader of the
        // list.
        std::lock_guard lock(mutex);
        recorded << line;
        return;
    }
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
}

} // namespace

void LogCapture::install() {
    qInstallMessageHandler(handler);
}

QStringList LogCapture::lines() {
    std::lock_guard lock(mutex);
    return recorded;
}

void LogCapture::clear() {
    std::lock_guard lock(mutex);
    recorded.clear();
}

} // namespace travalto::test
