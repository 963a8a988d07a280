#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <ctime>
#include <optional>

namespace travalto {
class WebHost;
}

namespace travalto::bench {

using Clock = std::chrono::steady_clock;

// What happened, and when, during one opening of a call window.
struct OpenTimes {
    Clock::time_point invoked;                          // the page's invoke() issued (native side)
    std::optional<Clock::time_point> command;           // the command handler entered
    std::chrono::system_clock::time_point command_wall; // the same, on the wall clock
    timespec command_boot{};                            // the same, on CLOCK_BOOTTIME
    std::optional<Clock::time_point> returned;          // the command handler returned
    std::optional<Clock::time_point> started;           // QWebEnginePage::loadStarted
    std::optional<Clock::time_point> exposed;           // first Expose of the new native window
    std::optional<Clock::time_point> loaded;            // QWebEnginePage::loadFinished
    bool load_ok = false;
};

// Watches one window label: its command (through the wrapper installed on the
// command table), its native window's first exposure and its page's load.
class OpenProbe : public QObject {
public:
    explicit OpenProbe(WebHost& host);

    void arm(const QString& label);
    const OpenTimes& times() const { return times_; }
    bool done() const { return times_.exposed && times_.loaded; }

    void command_started();
    void command_returned();
    void set_returned() { times_.returned = Clock::now(); }
    // For windows opened by other means (the prototype): watch this one.
    void watch(QObject* page, QObject* native_window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WebHost& host_;
    QString label_;
    OpenTimes times_;
    QObject* native_window_ = nullptr;
};

} // namespace travalto::bench
