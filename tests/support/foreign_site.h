#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace travalto::test {

// A second site on 127.0.0.1, reached as https://localhost:<port> (or http://), so
// its origin differs from the CRM server double's. It serves /probe.html, a
// page that reports to its parent (postMessage {probe: {...}}) what it can
// reach of the program's bridges and, with #media, whether it may capture;
// /flood.html, a top-level page whose first script sends a message of 128 MiB
// to the shell's channel if it can reach Qt's transport (top_level_flood());
// and whatever else a test gives it.
class ForeignSite {
public:
    ForeignSite();
    ~ForeignSite();
    ForeignSite(const ForeignSite&) = delete;
    ForeignSite& operator=(const ForeignSite&) = delete;

    // Over HTTPS with the certificate that the server double made trusted. Returns an
    // empty text on success, else what went wrong.
    QString start(const QString& cert_file, const QString& key_file);
    // Over HTTPS with the tests' certificate, which the server double's start made trusted.
    QString start_trusted();
    // Over plain HTTP.
    QString start_plain();

    QString origin() const;
    static QString probe_html();
    static QString top_level_flood();

    // From now on, `body` at `path` with the content type `type`; with `attachment`, as a file to
    // save under that name.
    void serve(const std::string& path, const std::string& type, const QByteArray& body,
               const std::string& attachment = {});

private:
    struct Answer {
        std::string type;
        std::string body;
        std::string attachment;
    };

    QString listen();

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    bool secure_ = true;
    std::mutex answers_lock_;
    std::map<std::string, Answer> answers_;
};

} // namespace travalto::test
