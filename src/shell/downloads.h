#pragma once

namespace travalto {

class WebHost;

// Saves the downloads that a CRM page starts into the user's downloads folder, under
// the server's file name made safe, short enough and numbered rather than overwriting, and
// announces each finished one with a toast. A download only takes its final name once complete,
// marked as come from the Internet (platform/web_mark.h). Only a download of the CRM origin, from
// a page of that origin, is saved: the one that a click or key press of the user in the page's
// window started, or else the first in a minute that no one started; every other is refused and
// told in the log.
void save_crm_downloads(WebHost& host);

} // namespace travalto
