/*
 * Starts a recorder process that writes toasts to a JSON Lines file in a temporary directory.
 * toasts() parses that file from the start at each call and drops the first seen_ entries, so
 * clear() forgets by counting and leaves the file alone.
 */
#include "toast_recorder.h"

#include "support/wait.h"

#include <QFile>

#include <algorithm>

namespace travalto::test {

ToastRecorder::ToastRecorder() {
    path_ = dir_.filePath(QStringLiteral("toasts.jsonl"));
    process_.start(QStringLiteral(NOTIFICATION_RECORDER), {path_});
    QByteArray output;
    ready_ = wait_until(
        [&] {
            // Gathered across reads, because "ready\n" may arrive in pieces.
            output += process_.readAllStandardOutput();
            return output.contains("ready\n");
        },
        std::chrono::seconds(10));
}

ToastRecorder::~ToastRecorder() {
    process_.kill();
    process_.waitForFinished();
}

std::vector<nlohmann::json> ToastRecorder::toasts() const {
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

void ToastRecorder::clear() {
    seen_ += toasts().size();
}

} // namespace travalto::test
