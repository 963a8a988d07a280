#pragma once

namespace travalto {

class Shell;

// Saves the downloads that a CRM page starts into the user's downloads folder, under
// the server's file name made safe and numbered rather than overwriting, and announces
// each finished one with a toast. A download only takes its final name once complete.
void save_crm_downloads(Shell& shell);

} // namespace travalto
