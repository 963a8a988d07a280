#pragma once

#include "support/demo_server.h"
#include "support/devtools_probe.h"
#include "support/versions.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace travalto::test {

// The user's desktop data (web profile, log, runtime directory), shared by the
// program's starts within one test and fresh for every test. HOME stays the
// session's, whose NSS database trusts the server double's certificate.
class DesktopData {
public:
    DesktopData();
    QProcessEnvironment environment(const DemoServer& server) const;
    QString log_file() const;
    QString downloads_dir() const;
    // XDG_RUNTIME_DIR, where the program's instance claim lives.
    QString runtime_dir() const;

private:
    QTemporaryDir root_;
};

// One start of the program against the server double, its standard output kept.
class DesktopProgram {
public:
    DesktopProgram(const DesktopData& data, const DemoServer& server,
                   const QProcessEnvironment& extra = {});
    ~DesktopProgram();
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;

    QString out();
    bool wait_for_line(const QString& text,
                       std::chrono::milliseconds timeout = std::chrono::seconds(60));
    bool wait_for_exit(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    QProcess& process() { return process_; }
    // Its pages, seen through the web engine's DevTools endpoint.
    DevToolsProbe& pages() { return pages_; }

private:
    DevToolsProbe pages_;
    QProcess process_;
    QString out_;
};

// Signs in with the demo account through the program's sign-in page, as a user types it,
// and waits for the CRM application to load with the session.
bool sign_in(DesktopProgram& program, const DemoServer& server);

// The server double of every desktop test, started by their shared main
// (tests/integration/desktop/desktop_main.cpp).
extern DemoServer* desktop_server;

} // namespace travalto::test
