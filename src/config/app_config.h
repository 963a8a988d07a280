#pragma once

#include <string>
#include <vector>

namespace travalto {

// The windows' labels, by which the commands, the capability and the shell name them.
inline constexpr const char* main_window_label = "main";
inline constexpr const char* incoming_call_label = "incoming-call";
inline constexpr const char* call_mini_label = "call-mini";

struct WindowConfig {
    std::string label;
    std::string title;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    bool resizable = true;
    bool decorations = true;
    bool devtools = true;
};

// The configuration record fixed at build time. Tests build their own copy,
// for example to point the client at a server double on another port.
struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string description;
    std::string server_origin;
    // The two update addresses, as templates of `{{target}}`, `{{arch}}` and `{{current_version}}`:
    // the signed release's manifest and the update information.
    std::string update_endpoint;
    std::string update_info_endpoint;
    std::string update_pubkey;
    std::string browser_args;
    WindowConfig main_window;
    // The remote origins whose pages the main window may show beside the program's own: the CRM,
    // and what a company's CRM needs there (an identity provider, say). Every other address
    // opens in the user's browser after a click, or not at all.
    std::vector<std::string> main_window_origins;
    std::vector<std::string> capability_windows;

    // Base of the CRM application: the server origin followed by /travalto, no trailing slash.
    std::string crm_app_base() const { return server_origin + "/travalto"; }
};

AppConfig compiled_config();

// The same record for another server origin (tests and benchmarks).
AppConfig config_for_origin(std::string server_origin);

} // namespace travalto
