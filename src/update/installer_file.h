#pragma once

#include "common/result.h"

#include <string>
#include <string_view>

namespace travalto {

// "Travalto_Update_v{version}.exe". Only a strict semantic version (leading
// 'v' characters stripped) is accepted, so no path separator or other
// special character can reach the file name.
Result<std::string> installer_file_name(std::string_view version);

// What every installer's file name starts with.
inline constexpr std::string_view installer_file_prefix = "Travalto_Update_v";

} // namespace travalto
