/*
 * Drives one browser or shell through the steps of a workday and measures what its processes use.
 * A subclass launches the program and calls started(), which sets the session and the debugging
 * endpoint; attach_main_page() then picks the page in which main_page() evaluates JavaScript.
 * Window steps go through X11 tools instead, on the window that main_window() finds once and
 * keeps. stop() kills the session and may be called more than once.
 */
#include "contender.h"

#include "process_tree.h"
#include "support/wait.h"
#include "support/x11_probe.h"

#include <QDeadlineTimer>
#include <QFile>

namespace travalto::bench {

namespace {

using namespace std::chrono_literals;

// remainingTime() is -1 for a timer that never expires; the clamp keeps a negative timeout from
// being passed on.
std::chrono::milliseconds left(const QDeadlineTimer& deadline) {
    return std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
}

bool minimised(const QString& window) {
    return test::x11_net_wm_state(window).contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
}

} // namespace

QString workday_script() {
    QFile file(QStringLiteral(TRAVALTO_WORKDAY_SCRIPT));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

Contender::Contender(std::string name, QString origin)
    : name_(std::move(name))
    , origin_(std::move(origin)) {}

Contender::~Contender() {
    stop();
}

void Contender::started(pid_t leader, quint16 port) {
    session_.emplace(leader);
    endpoint_.emplace(port);
}

void Contender::stop() {
    main_.disconnect();
    if (session_) {
        session_->kill_all();
        session_.reset();
    }
}

std::optional<nlohmann::json> Contender::main_page(const QString& expression,
                                                   std::chrono::milliseconds timeout) {
    // One deadline covers listing, connecting and evaluating: if the first two take 2 of 5
    // seconds, the expression gets the 3 that remain.
    const QDeadlineTimer deadline(timeout);
    if (!main_.connected()) {
        for (const auto& target : endpoint_->pages(left(deadline))) {
            // Matched by id and not by address, as the address changes when the page navigates.
            if (target.id == main_id_) {
                main_.connect(target, left(deadline));
            }
        }
    }
    return main_.evaluate(expression, left(deadline));
}

Result<void> Contender::attach_main_page(const QString& prefix) {
    const bool found = test::wait_until(
        [&] {
            for (const auto& target : endpoint_->pages(5s)) {
                if (target.url.startsWith(prefix)) {
                    main_id_ = target.id;
                    return main_.connect(target, 5s);
                }
            }
            return false;
        },
        60s);
    return found ? Result<void>() : fail(name_ + ": no page at " + prefix.toStdString());
}

Result<void> Contender::crm_shown() {
    // A fresh document has no clock yet: the one before a reload or a navigation does.
    const QString shown =
        QStringLiteral("!window.__workday && location.href.startsWith('%1/travalto/') && "
                       "document.readyState === 'complete' && "
                       "(document.querySelector('#greeting')?.textContent ?? '')"
                       ".startsWith('Bonjour')")
            .arg(origin_);
    // A try without an answer is not equal to true, so it counts as not ready and is repeated for
    // up to 60 seconds.
    const bool ready =
        test::wait_until([&] { return main_page(shown, 5s) == nlohmann::json(true); }, 60s);
    if (!ready) {
        return fail(name_ + ": the CRM page did not show with the session");
    }
    // The script is wrapped in brackets and called, so it must be a single function expression
    // whose result is true. The line breaks keep a closing // comment in it from swallowing the
    // final brackets.
    if (main_page(QStringLiteral("(\n%1\n)()").arg(workday_script()), 10s) !=
        nlohmann::json(true)) {
        return fail(name_ + ": the day's page script did not run");
    }
    return {};
}

Result<void> Contender::reload() {
    // reload() itself yields undefined; the comma operator makes true the value, which shows that
    // the expression ran.
    if (main_page(QStringLiteral("location.reload(), true"), 10s) != nlohmann::json(true)) {
        return fail(name_ + ": the reload was not asked");
    }
    return crm_shown();
}

Result<QString> Contender::main_window() {
    if (window_.isEmpty()) {
        // Between two calls the main window is the shell's only visible one, once the last
        // call window is unmapped.
        QStringList windows;
        test::wait_until(
            [&] {
                windows = test::search_windows(
                    {QStringLiteral("--pid"), QString::number(session_->leader())});
                return windows.size() == 1;
            },
            30s);
        if (windows.size() != 1) {
            return fail(name_ + ": " + std::to_string(windows.size()) + " visible windows, not 1");
        }
        window_ = windows.front();
    }
    return window_;
}

Result<void> Contender::bring_main_window_forward() {
    const auto window = main_window();
    if (!window) {
        return window.failure();
    }
    test::run_tool(QStringLiteral("xdotool"),
                   {QStringLiteral("windowactivate"), QStringLiteral("--sync"), *window});
    if (!test::wait_until([&] { return !minimised(*window); }, 10s)) {
        return fail(name_ + ": the main window did not come forward");
    }
    return {};
}

Result<void> Contender::minimise_and_restore() {
    const auto window = main_window();
    if (!window) {
        return window.failure();
    }
    test::run_tool(QStringLiteral("xdotool"),
                   {QStringLiteral("windowminimize"), QStringLiteral("--sync"), *window});
    // Must be seen before restoring: bring_main_window_forward() checks only that the window is
    // not minimised, which would hold at once if the minimising had not yet taken effect.
    if (!test::wait_until([&] { return minimised(*window); }, 10s)) {
        return fail(name_ + ": the main window did not minimise");
    }
    return bring_main_window_forward();
}

Footprint Contender::footprint() const {
    Footprint sum;
    if (!session_) {
        return sum;
    }
    long pss = 0;
    long anonymous = 0;
    // A process that exits during the loop still counts in processes, but reads made after its
    // exit add zero.
    for (const pid_t pid : session_->members()) {
        const ProcessMemory memory = process_memory(pid);
        pss += memory.pss_kib;
        anonymous += memory.anonymous_kib;
        sum.fds += open_fds(pid);
        sum.threads += threads(pid);
        sum.renderers += process_kind(pid) == "renderer";
        ++sum.processes;
        if (const auto stat = process_stat(pid)) {
            sum.cpu_ticks += stat->cpu_ticks;
        }
    }
    // KiB are summed as integers and divided once: 1536 KiB gives 1.5 MiB.
    sum.pss_mib = static_cast<double>(pss) / 1024.0;
    sum.anonymous_mib = static_cast<double>(anonymous) / 1024.0;
    return sum;
}

} // namespace travalto::bench
