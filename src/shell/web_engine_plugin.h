#pragma once

#include "core/plugin.h"

#include <QStringList>

namespace travalto {

struct AppConfig;
struct WindowSpec;

// The main window as the configuration declares it, on the sign-in page.
WindowSpec main_window_spec(const AppConfig& config);

// Brings the web engine in: its switches and the local page scheme before the application is
// made, then the shell's `WebHost`, the downloads of CRM pages and a main window on the
// sign-in page. Registered before every plug-in that adds to pages.
class WebEnginePlugin final : public Plugin {
public:
    const char* name() const override { return "web-engine"; }
    void prepare(const AppConfig& config) override;
    Result<void> initialize(Shell& shell) override;
    void started(Shell& shell) override;

private:
    QStringList refused_switches_;
};

} // namespace travalto
