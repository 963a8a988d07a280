#pragma once

#include <string>

namespace travalto {

class UpdateController;

// The toasts of the update flows. Versions are inserted as given, after a literal "v".
void notify_update_ready(const std::string& version);
void notify_update_already_staged(const std::string& version);
void notify_up_to_date(const std::string& current_version);

// Shows these toasts as `updates` announces an offered restart, an installer already staged
// and an up-to-date program, for as long as it lives.
void show_update_toasts(UpdateController& updates);

} // namespace travalto
