#pragma once

#include <string>

namespace travalto {

// The toasts of the update flows. Versions are inserted as given, after a literal "v".
void notify_update_ready(const std::string& version);
void notify_update_already_staged(const std::string& version);
void notify_up_to_date(const std::string& current_version);

} // namespace travalto
