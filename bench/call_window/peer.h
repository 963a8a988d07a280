#pragma once

#include "common/result.h"

#include <map>
#include <string>
#include <vector>

namespace travalto::bench {

class FloatingServer;

// A window the peer's page opens: the same address and inner size as the program's.
struct PeerWindow {
    std::string label;
    std::string url;
    int width = 0;
    int height = 0;
};

struct PeerSetup {
    std::string chromium = "/usr/bin/chromium";
    int opens = 0;
    std::vector<PeerWindow> windows;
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

// Starts Chromium in app mode on the server's peer page, fresh profile, waits (running the
// event loop) until the page has reported, then kills the browser's whole tree.
Result<PeerResults> run_peer(FloatingServer& server, const PeerSetup& setup);

} // namespace travalto::bench
