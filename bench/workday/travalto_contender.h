#pragma once

#include "contender.h"
#include "support/demo_server.h"
#include "support/desktop_program.h"
#include "support/devtools_probe.h"

namespace travalto::bench {

// The program as built, against the server double, its data in a folder of its own.
class TravaltoContender : public Contender {
public:
    explicit TravaltoContender(const test::DemoServer& server);

    Result<void> start() override;
    Result<void> call_cycle() override;
    Result<void> sign_out_and_in() override;
    bool checks_updates() const override { return true; }
    Result<void> check_for_updates() override;

private:
    // Types the demo account on the sign-in page, as a user does; waits for the CRM.
    Result<void> sign_in();

    const test::DemoServer& server_;
    test::DesktopData data_;
    test::DevToolsProbe keys_;
    test::DevToolsPage call_page_;
};

} // namespace travalto::bench
