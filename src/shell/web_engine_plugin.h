#pragma once

#include "core/plugin.h"

#include <QStringList>

#include <memory>

namespace travalto {

class WebHost;
struct AppConfig;
struct WindowSpec;

// The main window as the configuration declares it, on the sign-in page.
WindowSpec main_window_spec(const AppConfig& config);

// Brings the web engine in: its switches and the local page scheme before the application is
// made, then the `WebHost`, which it owns, the downloads of CRM pages and a main window on the
// sign-in page. Registered before every plug-in that adds to pages; those reach the host
// through host() in their own initialize, and are freed before it.
class WebEnginePlugin final : public Plugin {
public:
    WebEnginePlugin();
    ~WebEnginePlugin() override;

    const char* name() const override { return "web-engine"; }
    void prepare(const AppConfig& config) override;
    Result<void> initialize(Shell& shell) override;
    void started(Shell& shell) override;

    // Made by initialize(): what the plug-ins registered after this one, and everything that
    // runs once the application is built, use.
    WebHost& host() const { return *host_; }

private:
    QStringList refused_switches_;
    std::unique_ptr<WebHost> host_;
};

} // namespace travalto
