#pragma once

#include <string>

namespace travalto::bench {

// The peer's CRM stand-in. Once loaded it asks the bench for the window to open next
// (GET /bench/peer/next: {"window": {"label", "url", "width", "height"}}, {} to ask again,
// {"done": true} to stop), opens it with window.open(), times it from just before the call to
// the popup's load event end (its own clock), closes it and waits until it is closed, then
// posts the figures (/bench/peer/report). Around each open it posts a checkpoint
// (/bench/peer/checkpoint, phase "before" then "open") and waits for the answer, so that the
// bench can look at the process tree while the popup is open.
std::string peer_crm_page();

} // namespace travalto::bench
