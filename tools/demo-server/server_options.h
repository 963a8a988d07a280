#pragma once

#include "common/result.h"

#include <string>
#include <vector>

namespace travalto {

struct ServerOptions {
    int port = 8443;
    std::string cert;
    std::string key;
    std::string signing_key;
    std::string installer;
    std::string allowed_origin = "travalto://app";
    std::string state_dir; // empty: a fresh directory under the temp dir, removed at exit
    std::string client_ca; // non-empty: the server asks for a client certificate signed by it
};

Result<ServerOptions> parse_server_options(const std::vector<std::string>& args);

inline constexpr const char* server_usage =
    "usage: travalto-demo-server --port N --cert cert.pem --key key.pem\n"
    "                            --signing-key minisign.key --installer PATH\n"
    "                            [--allowed-origin travalto://app] [--state-dir DIR]\n"
    "                            [--client-ca ca.pem]\n";

} // namespace travalto
