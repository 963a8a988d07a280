#include "calls/call_pages.h"

#include <gtest/gtest.h>

namespace travalto {
namespace {

const std::string base = "https://crm.example.fr/travalto";

TEST(CallPages, BuildsTheIncomingCallAddressInKeyOrder) {
    EXPECT_EQ(incoming_call_address(base, {"salle 42", "Zoé Martin", "Appel vocal…", ""}),
              base + "/floating-incoming.html?room=salle%2042&name=Zo%C3%A9%20Martin"
                     "&sub=Appel%20vocal%E2%80%A6&avatar=");
    EXPECT_EQ(incoming_call_address(base, {"r", "n", "", "https://a.fr/p?x=1&y=2"}),
              base + "/floating-incoming.html?room=r&name=n&sub=&avatar="
                     "https%3A%2F%2Fa.fr%2Fp%3Fx%3D1%26y%3D2");
}

TEST(CallPages, BuildsTheMiniAddressWithTheStartTimeInDigits) {
    EXPECT_EQ(call_mini_address(base, {"r1", "Zoé", 0, "Vous", "", ""}),
              base + "/floating-call.html?room=r1&name=Zo%C3%A9&started=0&me=Vous&avMe=&avPeer=");
    EXPECT_EQ(call_mini_address(base, {"r", "n", 18446744073709551615u, "", "a b", "c"}),
              base + "/floating-call.html?room=r&name=n&started=18446744073709551615&me="
                     "&avMe=a%20b&avPeer=c");
}

} // namespace
} // namespace travalto
