#pragma once

namespace travalto {

class Clock;
class WebWindow;

// What a browser's keys give its page, for the main window: Ctrl+F finds in the page (F3 and
// Maj+F3 then go to the next and previous match), Ctrl+plus, Ctrl+=, Ctrl+minus, Ctrl+0 and
// Ctrl+wheel zoom, F5 and Ctrl+R reload, Ctrl+Maj+R reloads without the cache. They work with
// the focus in the page or in the find bar; the page never sees these keys, and every other key
// reaches it as before.
void offer_page_keys(WebWindow& window, Clock& clock);

} // namespace travalto
