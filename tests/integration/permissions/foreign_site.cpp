#include "foreign_site.h"

#include <httplib.h>

namespace travalto::test {

ForeignSite::ForeignSite() = default;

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

QString ForeignSite::start(const QString& cert_file, const QString& key_file) {
    server_ = std::make_unique<httplib::SSLServer>(cert_file.toLocal8Bit().constData(),
                                                   key_file.toLocal8Bit().constData());
    if (!server_->is_valid()) {
        return QStringLiteral("the foreign site cannot load its certificate");
    }
    const std::string page = probe_html().toStdString();
    server_->Get("/probe.html", [page](const httplib::Request&, httplib::Response& response) {
        response.set_content(page, "text/html; charset=utf-8");
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        return QStringLiteral("the foreign site cannot bind a port");
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    return {};
}

} // namespace travalto::test
