/*
 * Replaces Qt's message handler with one that prints each message to standard error and keeps some
 * of them in memory. Records of the two program categories go to recorded, which lines() reads and
 * take() and clear() empty; warnings of other categories go to other_warnings, which nothing here
 * empties. One mutex guards both lists, because Qt calls the handler on the thread that logs.
 */
#include "support/log_capture.h"

#include <QFile>

#include <cstdio>
#include <mutex>
#include <utility>

namespace travalto::test {
namespace {

std::mutex mutex;
std::vector<LogRecord> recorded;
QStringList other_warnings;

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

QString line_of(QtMsgType type, const QString& message) {
    return QString::fromLatin1(level_name(type)) + QLatin1Char(' ') + message;
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString category = QString::fromUtf8(context.category ? context.category : "");
    if (category == QLatin1String("travalto_desktop") || category == QLatin1String("webview")) {
        std::fprintf(stderr, "log: [%s] %s\n", qPrintable(category),
                     line_of(type, message).toUtf8().constData());
        std::lock_guard lock(mutex);
        recorded.push_back({category, type, message});
        return;
    }
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    // Debug, info and critical messages of other categories are printed but not kept.
    if (type == QtWarningMsg) {
        std::lock_guard lock(mutex);
        other_warnings << message;
    }
}

} // namespace

void LogCapture::install() {
    qInstallMessageHandler(handler);
}

QStringList LogCapture::lines() {
    std::lock_guard lock(mutex);
    QStringList lines;
    for (const LogRecord& record : recorded) {
        if (record.category == QLatin1String("travalto_desktop")) {
            lines << line_of(record.type, record.message);
        }
    }
    return lines;
}

std::vector<LogRecord> LogCapture::take() {
    std::lock_guard lock(mutex);
    // The records are moved out and an empty list put in their place under one lock, so a record
    // logged meanwhile lands either in this batch or in the next.
    return std::exchange(recorded, {});
}

void LogCapture::clear() {
    std::lock_guard lock(mutex);
    recorded.clear();
}

QStringList LogCapture::warnings() {
    std::lock_guard lock(mutex);
    return other_warnings;
}

QStringList file_lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace travalto::test
