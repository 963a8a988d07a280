#pragma once

#include <string>

namespace travalto::bench {

// The peer's CRM stand-in: once loaded, it opens each window of the plan `opens` times with
// window.open(), times it from just before the call to the popup's load event end (its own
// clock), and posts the results to /bench/peer/results. Around each open it posts a checkpoint
// (/bench/peer/checkpoint, phase "before" then "open") and waits for the answer, so that the
// bench can look at the process tree while the popup is open.
//   plan: {"opens": N, "windows": [{"label", "url", "width", "height"}...]}
std::string peer_crm_page(const std::string& plan_json);

} // namespace travalto::bench
