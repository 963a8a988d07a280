#pragma once

#include <string>
#include <string_view>

namespace travalto {

// Standard Base64 with padding, no line breaks.
std::string base64_encode(std::string_view bytes);

} // namespace travalto
