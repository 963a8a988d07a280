#include "open_probe.h"

#include "shell/web_host.h"
#include "shell/web_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWebEnginePage>
#include <QWindow>

namespace travalto::bench {

OpenProbe::OpenProbe(WebHost& host)
    : host_(host) {
    QCoreApplication::instance()->installEventFilter(this);
}

void OpenProbe::arm(const QString& label) {
    label_ = label;
    times_ = OpenTimes{};
    times_.invoked = Clock::now();
    native_window_ = nullptr;
}

void OpenProbe::command_started() {
    if (!times_.command) {
        times_.command = Clock::now();
        times_.command_wall = std::chrono::system_clock::now();
        clock_gettime(CLOCK_BOOTTIME, &times_.command_boot);
    }
}

void OpenProbe::command_returned() {
    times_.returned = Clock::now();
    if (WebWindow* window = host_.window(label_)) {
        // The load cannot finish before the event loop runs again: connecting now is in time.
        watch(window->page(), window->windowHandle());
        if (window->windowHandle() && window->windowHandle()->isExposed()) {
            times_.exposed = times_.returned;
        }
    }
}

void OpenProbe::watch(QObject* page, QObject* native_window) {
    native_window_ = native_window;
    auto* web_page = static_cast<QWebEnginePage*>(page);
    QObject::connect(
        web_page, &QWebEnginePage::loadStarted, this,
        [this] {
            if (!times_.started) {
                times_.started = Clock::now();
            }
        },
        Qt::SingleShotConnection);
    QObject::connect(
        static_cast<QWebEnginePage*>(page), &QWebEnginePage::loadFinished, this,
        [this](bool ok) {
            if (!times_.loaded) {
                times_.loaded = Clock::now();
                times_.load_ok = ok;
            }
        },
        Qt::SingleShotConnection);
}

bool OpenProbe::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && !times_.exposed && watched == native_window_ &&
        static_cast<QWindow*>(watched)->isExposed()) {
        times_.exposed = Clock::now();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace travalto::bench
