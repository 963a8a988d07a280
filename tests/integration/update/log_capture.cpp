#include "log_capture.h"

#include <QElapsedTimer>
#include <QtGlobal>

#include <cstdio>
#include <mutex>
#include <vector>

namespace travalto::test {
namespace {

std::mutex mutex;
QStringList recorded;
std::vector<qint64> times;
QElapsedTimer clock;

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
        std::lock_guard lock(mutex);
        recorded << line;
        times.push_back(clock.elapsed());
        return;
    }
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
}

} // namespace

void LogCapture::install() {
    clock.start();
    qInstallMessageHandler(handler);
}

QStringList LogCapture::lines() {
    std::lock_guard lock(mutex);
    return recorded;
}

qint64 LogCapture::time_of(const QString& line) {
    std::lock_guard lock(mutex);
    const qsizetype at = recorded.indexOf(line);
    return at < 0 ? -1 : times[static_cast<std::size_t>(at)];
}

qint64 LogCapture::now() {
    return clock.elapsed();
}

void LogCapture::clear() {
    std::lock_guard lock(mutex);
    recorded.clear();
    times.clear();
}

} // namespace travalto::test
