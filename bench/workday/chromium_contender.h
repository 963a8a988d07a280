#pragma once

#include "contender.h"

#include <QTemporaryDir>

namespace travalto::bench {

// Debian's Chromium in app mode on the server double's CRM page, a fresh profile: the peer.
// Its day has no sign-in page (it signs in and out through the account API, then reloads)
// and no update check.
class ChromiumContender : public Contender {
public:
    ChromiumContender(const std::string& origin, std::string chromium);
    ~ChromiumContender() override;

    Result<void> start() override;
    Result<void> call_cycle() override;
    Result<void> sign_out_and_in() override;

private:
    // Posts to the account API from the CRM page, then reloads it.
    Result<void> account(const QString& action, const QString& body);

    std::string chromium_;
    QTemporaryDir profile_;
};

} // namespace travalto::bench
