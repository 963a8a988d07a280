#pragma once

#include <cstdint>
#include <string>

namespace travalto {

struct IncomingCall {
    std::string room_id;
    std::string caller_name;
    std::string caller_sub;
    std::string avatar_url;
};

struct OngoingCall {
    std::string room_id;
    std::string caller_name;
    std::uint64_t started_ms = 0;
    std::string my_name;
    std::string avatar_me;
    std::string avatar_peer;
};

// <base>/floating-incoming.html?room=R&name=N&sub=S&avatar=A
std::string incoming_call_address(const std::string& crm_app_base, const IncomingCall& call);
// <base>/floating-call.html?room=R&name=N&started=T&me=M&avMe=A&avPeer=P
std::string call_mini_address(const std::string& crm_app_base, const OngoingCall& call);

} // namespace travalto
