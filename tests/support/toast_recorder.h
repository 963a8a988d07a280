#pragma once

#include <QDBusMessage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include <vector>

namespace travalto::test {

// Runs the recording notification service on the session bus; every toast
// becomes one JSON object ({app_name, summary, body, ...}). `options` go to
// the service's command line (--hold-replies: it answers no Notify call until told).
class ToastRecorder {
public:
    explicit ToastRecorder(const QStringList& options = {});
    ~ToastRecorder();
    ToastRecorder(const ToastRecorder&) = delete;
    ToastRecorder& operator=(const ToastRecorder&) = delete;

    bool ready() const { return ready_; }
    // Ends the service: the bus has no notification service any more.
    void stop();
    // Each toast's app_name, summary and body.
    std::vector<nlohmann::json> toasts() const;
    // Each toast as the service got it: also its number (`id`), the one it replaced
    // (`replaces_id`, 0 for none), its `actions` and whether it carried an image (`has_image`).
    std::vector<nlohmann::json> records() const;
    // The user's click on toast `id`; the numbers that the program asked to close.
    void click(uint id) const;
    std::vector<uint> closed() const;
    // True once at least `count` toasts are recorded (within ten seconds).
    bool wait_for(std::size_t count) const;
    // Forgets what was recorded so far.
    void clear();
    // With --hold-replies: the answers to Notify it still holds, and their release.
    uint held_replies() const;
    void release_replies() const;

private:
    static QDBusMessage control(const char* method);

    QTemporaryDir dir_;
    QString path_;
    QProcess process_;
    bool ready_ = false;
    std::size_t seen_ = 0;
};

} // namespace travalto::test
