#include "support/toast_recorder.h"

#include "support/wait.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QFile>

#include <algorithm>

namespace travalto::test {

ToastRecorder::ToastRecorder(const QStringList& options) {
    path_ = dir_.filePath(QStringLiteral("toasts.jsonl"));
    process_.start(QStringLiteral(NOTIFICATION_RECORDER), QStringList{path_} + options);
    QByteArray output;
    ready_ = wait_until(
        [&] {
            output += process_.readAllStandardOutput();
            return output.contains("ready\n");
        },
        std::chrono::seconds(10));
}

ToastRecorder::~ToastRecorder() {
    stop();
}

void ToastRecorder::stop() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

std::vector<nlohmann::json> ToastRecorder::toasts() const {
    std::vector<nlohmann::json> shown;
    for (const nlohmann::json& record : records()) {
        shown.push_back({{"app_name", record.value("app_name", "")},
                         {"summary", record.value("summary", "")},
                         {"body", record.value("body", "")}});
    }
    return shown;
}

std::vector<nlohmann::json> ToastRecorder::records() const {
    std::vector<nlohmann::json> lines;
    QFile file(path_);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty()) {
                lines.push_back(nlohmann::json::parse(line.toStdString(), nullptr, false));
            }
        }
    }
    lines.erase(lines.begin(),
                lines.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, lines.size())));
    return lines;
}

bool ToastRecorder::wait_for(std::size_t count) const {
    return wait_until([&] { return toasts().size() >= count; }, std::chrono::seconds(10));
}

void ToastRecorder::clear() {
    seen_ += toasts().size();
}

void ToastRecorder::click(uint id) const {
    QDBusMessage invoke = control("Invoke");
    invoke << id << QStringLiteral("default");
    QDBusConnection::sessionBus().call(invoke);
}

std::vector<uint> ToastRecorder::closed() const {
    const QDBusMessage answer = QDBusConnection::sessionBus().call(control("Closed"));
    std::vector<uint> ids;
    for (const uint id : qdbus_cast<QList<uint>>(answer.arguments().value(0))) {
        ids.push_back(id);
    }
    return ids;
}

uint ToastRecorder::held_replies() const {
    const QDBusMessage answer = QDBusConnection::sessionBus().call(control("HeldReplies"));
    return answer.arguments().value(0).toUInt();
}

void ToastRecorder::release_replies() const {
    QDBusConnection::sessionBus().call(control("ReleaseReplies"));
}

QDBusMessage ToastRecorder::control(const char* method) {
    return QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/recorder"),
        QStringLiteral("fr.travalto.test.NotificationRecorder"), QString::fromLatin1(method));
}

} // namespace travalto::test
