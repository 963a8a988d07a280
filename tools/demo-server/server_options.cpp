/*
 * Turns the command line into a ServerOptions in two stages: a loop stores the raw text of each
 * flag through a table of pointers, then the port is converted and the required paths are checked.
 * Because the checks come last, flags may stand in any order, and the first problem found is
 * returned as an error instead of the options.
 */
#include "server_options.h"

#include <charconv>
#include <map>

namespace travalto {

Result<ServerOptions> parse_server_options(const std::vector<std::string>& args) {
    ServerOptions options;
    // Kept as text because the table points at strings; a repeated --port overwrites it, so the
    // last one is parsed.
    std::string port_text = "8443";
    const std::map<std::string, std::string*> flags{
        {"--port", &port_text},
        {"--cert", &options.cert},
        {"--key", &options.key},
        {"--signing-key", &options.signing_key},
        {"--installer", &options.installer},
        {"--allowed-origin", &options.allowed_origin},
        {"--state-dir", &options.state_dir},
        {"--client-ca", &options.client_ca},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool has_value = false;
        if (const std::size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            has_value = true;
        }
        const auto flag = flags.find(name);
        if (flag == flags.end()) {
            return fail("unknown option " + name);
        }
        // In "--port 9000" the value is the next argument, and ++i keeps the loop from reading it
        // as a flag.
        if (!has_value) {
            if (i + 1 >= args.size()) {
                return fail("missing value for " + name);
            }
            value = args[++i];
        }
        *flag->second = value;
    }
    const auto [end, ec] =
        std::from_chars(port_text.data(), port_text.data() + port_text.size(), options.port);
    // from_chars reads 80 out of "80x" without an error, so the end pointer must be compared too.
    // Port 0 passes.
    if (ec != std::errc{} || end != port_text.data() + port_text.size() || options.port < 0 ||
        options.port > 65535) {
        return fail("invalid port " + port_text);
    }
    for (const auto& [name, value] :
         {std::pair{"--cert", &options.cert}, std::pair{"--key", &options.key},
          std::pair{"--signing-key", &options.signing_key},
          std::pair{"--installer", &options.installer}}) {
        if (value->empty()) {
            return fail(std::string("missing ") + name);
        }
    }
    return options;
}

} // namespace travalto
