#pragma once

#include "process_session.h"
#include "support/devtools.h"

#include "common/result.h"

#include <QString>

#include <chrono>
#include <optional>
#include <string>

namespace travalto::bench {

// What a contender weighs at one moment: the sum over the processes of its session.
struct Footprint {
    double pss_mib = 0;
    double anonymous_mib = 0; // the anonymous part of PSS: what no other program changes
    int fds = 0;
    int threads = 0;
    int renderers = 0;
    int processes = 0;
    long long cpu_ticks = 0;
};

// One of the two shells living the working day against the server double, driven from
// outside through its engine's DevTools endpoint and through the X server like a user.
class Contender {
public:
    // `origin`: the server double's, where the CRM page lives.
    Contender(std::string name, QString origin);
    virtual ~Contender();
    Contender(const Contender&) = delete;
    Contender& operator=(const Contender&) = delete;

    const std::string& name() const { return name_; }

    // Started, signed in, the CRM page shown with its clock running.
    virtual Result<void> start() = 0;
    // An incoming call, then the call in progress: each window opened, loaded, closed.
    virtual Result<void> call_cycle() = 0;
    // False where the step does not exist: the day goes on without it.
    virtual bool signs_in() const { return true; }
    virtual Result<void> sign_out_and_in() = 0;
    virtual bool checks_updates() const { return false; }
    virtual Result<void> check_for_updates() { return fail("no update check"); }

    // The main page loaded again.
    Result<void> reload();
    // The main window minimised, then brought back to the front.
    Result<void> minimise_and_restore();
    Footprint footprint() const;
    void stop();

protected:
    // Spawned in a session of its own, its DevTools endpoint on `port`.
    void started(pid_t leader, quint16 port);
    test::DevToolsEndpoint& endpoint() { return *endpoint_; }
    // The value of an expression in the main page, asked again while the page is between two
    // documents.
    std::optional<nlohmann::json> main_page(const QString& expression,
                                            std::chrono::milliseconds timeout);
    // Why the last main_page() gave nothing.
    const std::string& main_page_failure() const { return main_.failure(); }
    // Connects to the main page: the first page whose address starts with `prefix`.
    Result<void> attach_main_page(const QString& prefix);
    // The main window activated, as a user's click on it does: a call window may have had the
    // focus last.
    Result<void> bring_main_window_forward();
    // Waits until the main page shows the CRM with the session and runs the day's clock.
    Result<void> crm_shown();
    const QString& origin() const { return origin_; }

private:
    Result<QString> main_window();

    std::string name_;
    QString origin_;
    std::optional<ProcessSession> session_;
    std::optional<test::DevToolsEndpoint> endpoint_;
    test::DevToolsPage main_;
    QString main_id_;
    QString window_; // found while visible: a minimised window is not
};

// The page script of the day (workday.js), installed in the CRM page after each load.
QString workday_script();

} // namespace travalto::bench
