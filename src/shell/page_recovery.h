#pragma once

namespace travalto {

class Shell;
class WebWindow;

// Keeps a window usable when its page fails. The main window goes back to the local
// sign-in page, whose session check and retries lead to the CRM again, when its page
// process ends or a local address fails to load (the sign-in page failing to the program's own
// load stays on the engine's error page); when the CRM's server cannot be reached it shows the
// program's outage page until the server answers again (shell/crm_outage.h); after a wake from
// sleep a page that no longer answers is reloaded (shell/wake_check.h). A call window whose page
// process ends closes itself (the CRM can open it again).
void recover_page_failures(WebWindow& window, Shell& shell);

} // namespace travalto
