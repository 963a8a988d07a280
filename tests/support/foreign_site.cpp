#include "support/foreign_site.h"

#include <httplib.h>

namespace travalto::test {

ForeignSite::ForeignSite() {
    serve("/probe.html", "text/html; charset=utf-8", probe_html().toUtf8());
    serve("/flood.html", "text/html; charset=utf-8", top_level_flood().toUtf8());
}

ForeignSite::~ForeignSite() {
    if (server_) {
        server_->stop();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
}

QString ForeignSite::probe_html() {
    return QStringLiteral(R"(<!doctype html><meta charset="utf-8"><title>probe</title><script>
(async function () {
  const report = { origin: location.origin, qt: typeof window.qt,
                   bridge: typeof window.__TRAVALTO__, shell: typeof window.__TRAVALTO_SHELL__ };
  try { report.parent = typeof parent.__TRAVALTO__ + '/' + typeof parent.qt; } catch (e) { report.parent = 'blocked'; }
  try { report.top = typeof top.__TRAVALTO_SHELL__; } catch (e) { report.top = 'blocked'; }
  if (window.qt && window.qt.webChannelTransport) {
    report.transport = 'reachable';
  }
  if (location.hash === '#media') {
    try {
      const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
      stream.getTracks().forEach(function (track) { track.stop(); });
      report.media = 'granted';
    } catch (e) { report.media = e.name; }
  }
  parent.postMessage({ probe: report }, '*');
})();
</script>)");
}

QString ForeignSite::origin() const {
    return QStringLiteral("%1://localhost:%2")
        .arg(secure_ ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port_);
}

// window.__flood: what the page could reach when its first script ran, and `done` once what it
// sent has been handled (an ordinary call through the bridge answered after it), or at once.
QString ForeignSite::top_level_flood() {
    return QStringLiteral(R"(<!doctype html><meta charset="utf-8"><title>flood</title><script>
(function () {
  const transport = window.qt && window.qt.webChannelTransport;
  const flood = { transport: typeof transport, bridge: typeof window.__TRAVALTO__, sent: false, done: false };
  window.__flood = flood;
  const message = JSON.stringify({ type: 6, object: 'travalto_bridge', method: 'call', id: 1000,
    args: ['flood', 1, 'command', 'app_version', 'x'.repeat(128 << 20)] });
  if (!transport) { flood.done = true; return; }
  transport.send(message);
  flood.sent = true;
  const settle = () => { flood.done = true; };
  if (window.__TRAVALTO__) { window.__TRAVALTO__.invoke('app_version').then(settle, settle); } else { settle(); }
})();
</script>)");
}

void ForeignSite::serve(const std::string& path, const std::string& type, const QByteArray& body,
                        const std::string& attachment) {
    const std::lock_guard lock(answers_lock_);
    answers_[path] = Answer{type, body.toStdString(), attachment};
}

QString ForeignSite::start(const QString& cert_file, const QString& key_file) {
    auto server = std::make_unique<httplib::SSLServer>(cert_file.toLocal8Bit().constData(),
                                                       key_file.toLocal8Bit().constData());
    if (!server->is_valid()) {
        return QStringLiteral("the foreign site cannot load its certificate");
    }
    server_ = std::move(server);
    secure_ = true;
    return listen();
}

QString ForeignSite::start_trusted() {
    return start(QStringLiteral(TEST_CERTS_DIR "/certs/cert.pem"),
                 QStringLiteral(TEST_CERTS_DIR "/certs/key.pem"));
}

QString ForeignSite::start_plain() {
    server_ = std::make_unique<httplib::Server>();
    secure_ = false;
    return listen();
}

QString ForeignSite::listen() {
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        const std::lock_guard lock(answers_lock_);
        const auto found = answers_.find(request.path);
        if (found == answers_.end()) {
            response.status = 404;
            return;
        }
        if (!found->second.attachment.empty()) {
            response.set_header("Content-Disposition",
                                "attachment; filename=\"" + found->second.attachment + "\"");
        }
        response.set_content(found->second.body, found->second.type);
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        return QStringLiteral("the foreign site cannot bind a port");
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    return {};
}

} // namespace travalto::test
