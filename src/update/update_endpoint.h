#pragma once

#include "common/result.h"

#include <string>
#include <string_view>

namespace travalto {

// Every build speaks the protocol of the Windows x86-64 product: the update
// server serves only that one.
inline constexpr std::string_view kUpdateTarget = "windows";
inline constexpr std::string_view kUpdateArch = "x86_64";

// Replaces `{{target}}`, `{{arch}}` and `{{current_version}}` in the
// endpoint template, in plain form and in percent-encoded form
// (`%7B%7Btarget%7D%7D`).
std::string expand_endpoint(std::string_view endpoint_template, std::string_view target,
                            std::string_view arch, std::string_view current_version);

// Refuses an endpoint whose scheme is not https.
Result<void> check_endpoint_is_https(std::string_view url);

// Refuses a release's download address whose scheme is not https: the
// signature proves the bytes, not which signed release a server hands out.
Result<void> check_download_is_https(std::string_view url);

} // namespace travalto
