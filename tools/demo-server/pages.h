#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace travalto {

std::string html_escape(std::string_view text);

// The CRM application page: a greeting from the session (or a way back to the
// sign-in page) and a button per bridge command.
// `run_on_load`: a command the page runs once loaded, as its button would (empty: none);
// `links`: extra markup after the buttons.
// The document served by /travalto/fichier.
inline constexpr std::string_view demo_document = "%PDF-1.4\n% Devis de démonstration\n";

std::string crm_page(const std::optional<std::string>& display_name, std::string_view sign_in_url,
                     std::string_view run_on_load = {}, std::string_view links = {});
std::string reset_page();
std::string signup_page();
std::string floating_incoming_page();
std::string floating_call_page();
// A round picture with up to two initials (letters only), for the sample avatars.
std::string avatar_svg(std::string_view initials);

} // namespace travalto
