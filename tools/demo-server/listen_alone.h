#pragma once

#include <httplib.h>

#include <sys/socket.h>

namespace travalto {

// cpp-httplib sets SO_REUSEPORT on the sockets it listens on: a second server then binds a port
// that another one listens on, and the system splits the connections between the two. A server
// on a fixed port takes it alone (SO_REUSEADDR only), so that a second bind fails instead.
inline void listen_alone(httplib::Server& server) {
    server.set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
}

} // namespace travalto
