#pragma once

#include <QString>

#include <memory>
#include <thread>

namespace httplib {
class SSLServer;
}

namespace travalto::test {

// A second HTTPS site on 127.0.0.1, reached as https://localhost:<port>, so
// its origin differs from the CRM server double's. It serves /probe.html, a
// page that reports to its parent (postMessage {probe: {...}}) what it can
// reach of the program's bridges and, with #media, whether it may capture; and
// /flood.html, a top-level page whose first script sends a message of 128 MiB
// to the shell's channel if it can reach Qt's transport (top_level_flood()).
class ForeignSite {
public:
    ForeignSite();
    ~ForeignSite();
    ForeignSite(const ForeignSite&) = delete;
    ForeignSite& operator=(const ForeignSite&) = delete;

    // Uses the certificate that the server double made trusted. Returns an
    // empty text on success, else what went wrong.
    QString start(const QString& cert_file, const QString& key_file);

    QString origin() const { return QStringLiteral("https://localhost:%1").arg(port_); }
    static QString probe_html();
    static QString top_level_flood();

private:
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
};

} // namespace travalto::test
