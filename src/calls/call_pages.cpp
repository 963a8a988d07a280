#include "calls/call_pages.h"

#include "calls/query_encoding.h"

namespace travalto {

std::string incoming_call_address(const std::string& crm_app_base, const IncomingCall& call) {
    return crm_app_base + "/floating-incoming.html?room=" + encode_query_value(call.room_id) +
           "&name=" + encode_query_value(call.caller_name) +
           "&sub=" + encode_query_value(call.caller_sub) +
           "&avatar=" + encode_query_value(call.avatar_url);
}

std::string call_mini_address(const std::string& crm_app_base, const OngoingCall& call) {
    return crm_app_base + "/floating-call.html?room=" + encode_query_value(call.room_id) +
           "&name=" + encode_query_value(call.caller_name) +
           "&started=" + std::to_string(call.started_ms) +
           "&me=" + encode_query_value(call.my_name) +
           "&avMe=" + encode_query_value(call.avatar_me) +
           "&avPeer=" + encode_query_value(call.avatar_peer);
}

} // namespace travalto
