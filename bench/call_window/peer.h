#pragma once

#include "common/result.h"
#include "process_session.h"

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace travalto::bench {

class FloatingServer;
class RendererWatch;

// A window the peer's page opens: the same address and inner size as the program's.
struct PeerWindow {
    std::string label;
    std::string url;
    int width = 0;
    int height = 0;
};

// One popup, times in ms from just before window.open() on the opener's clock.
struct PeerOpen {
    double nav_start = 0;
    double response_end = 0;
    double dom_interactive = 0;
    double load_event_end = 0;
    int renderers_before = 0;  // renderer processes in the browser's tree before the open
    int renderers_open = 0;    // the same while the popup was open
    bool own_renderer = false; // a renderer started for the popup (absent before, there while open)
};

// Window label -> its opens, in order.
using PeerResults = std::map<std::string, std::vector<PeerOpen>>;

// Debian's Chromium in app mode on the server's peer page (fresh profile, in a session of its
// own), opening one window at a time when asked. Waits run the event loop.
class PeerBrowser {
public:
    PeerBrowser(FloatingServer& server, std::string chromium);
    ~PeerBrowser();
    PeerBrowser(const PeerBrowser&) = delete;
    PeerBrowser& operator=(const PeerBrowser&) = delete;

    // Starts the browser and waits until its page asks for a window.
    Result<void> start();
    // Has the page open this window, and waits for its figures.
    Result<PeerOpen> open(const PeerWindow& window);
    // The process belongs to the browser's tree.
    bool owns(pid_t pid) const;

private:
    void stop();
    bool exited();
    Failure failure(const std::string& why);

    FloatingServer& server_;
    std::string chromium_;
    std::filesystem::path dir_;
    std::optional<ProcessSession> session_;
    std::shared_ptr<RendererWatch> watch_;
    bool exited_ = false;
};

} // namespace travalto::bench
