#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include <vector>

namespace travalto::test {

// Runs the recording notification service on the session bus; every toast
// becomes one JSON object ({app_name, summary, body, ...}).
class ToastRecorder {
public:
    ToastRecorder();
    ~ToastRecorder();

    bool ready() const { return ready_; }
    std::vector<nlohmann::json> toasts() const;
    // Forgets what was recorded so far.
    void clear();

private:
    QTemporaryDir dir_;
    QString path_;
    QProcess process_;
    bool ready_ = false;
    std::size_t seen_ = 0;
};

} // namespace travalto::test
