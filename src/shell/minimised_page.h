#pragma once

namespace travalto {

class WebWindow;

// While the window is minimised, its page stays visible to the engine, as it does on another
// desktop or behind other windows: the engine wakes a hidden page's timers at most once a
// second, and once a minute after five minutes, which would hold back what the CRM learns by
// polling, an incoming call first. Only the drawing of the page stops until the window shows again.
void keep_page_awake_when_minimised(WebWindow& window);

} // namespace travalto
