#include "shell/bridge.h"

#include "logging/log.h"
#include "shell/access.h"
#include "shell/shell.h"

#include <QFile>
#include <QWebEnginePage>

namespace travalto {

Bridge::Bridge(Shell& shell, QString window_label, QWebEnginePage* page)
    : QObject(page)
    , shell_(shell)
    , window_label_(std::move(window_label))
    , page_(page) {}

void Bridge::invoke(int id, const QString& command, const QString& args_json) {
    const QUrl page_url = page_ ? page_->url() : QUrl();
    const QString origin = url_origin(page_url);
    if (auto allowed = check_command_origin(
            command, origin,
            url_origin(QUrl(QString::fromStdString(shell_.config().server_origin))));
        !allowed) {
        log_warn(QStringLiteral("Commande %1 refusée pour l'origine %2").arg(command, origin));
        emit answered(id, false, QString::fromStdString(allowed.error()));
        return;
    }
    const std::string name = command.toStdString();
    const CommandHandler* handler = shell_.commands().find(name);
    if (!handler) {
        emit answered(id, false, QStringLiteral("Command %1 not found").arg(command));
        return;
    }
    const QByteArray args_text = args_json.toUtf8();
    if (args_text.size() > max_args_bytes) {
        emit answered(id, false,
                      QStringLiteral("invalid args for command `%1`: arguments exceed %2 bytes")
                          .arg(command)
                          .arg(max_args_bytes));
        return;
    }
    nlohmann::json args = nlohmann::json::parse(args_text.begin(), args_text.end(), nullptr,
                                                /*allow_exceptions=*/false);
    if (args.is_discarded()) {
        emit answered(id, false,
                      QStringLiteral("invalid args for command `%1`: not valid JSON").arg(command));
        return;
    }
    CommandCaller caller{window_label_.toStdString(), page_url.toString().toStdString()};
    QCoro::connect((*handler)(shell_, caller, std::move(args)), this,
                   [this, id](const CommandAnswer& answer) {
                       if (answer) {
                           emit answered(id, true, QString::fromStdString(answer->dump()));
                       } else {
                           emit answered(id, false, QString::fromStdString(answer.error()));
                       }
                   });
}

QString bridge_script(const QStringList& page_scripts) {
    QFile channel_source(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channel_source.open(QIODevice::ReadOnly);
    const QString channel_js = QString::fromUtf8(channel_source.readAll());
    // The page operations' caller exists only when something offers page operations.
    QString extensions =
        page_scripts.isEmpty()
            ? QString()
            : QStringLiteral("const call = caller('travalto_shell', 'operation');\n");
    for (const QString& body : page_scripts) {
        extensions += QStringLiteral("try { (function (call) {\n%1\n})(call); } catch (error) {}\n")
                          .arg(body);
    }
    // One channel per page: a second QWebChannel on the transport would take
    // its messages away from the first. Sub-frames get no transport at all.
    return QStringLiteral(R"JS((function () {
'use strict';
if (window.__TRAVALTO__ || !window.qt || !window.qt.webChannelTransport) { return; }
const transport = window.qt.webChannelTransport;
%1
const objects = new Promise(function (resolve) {
  new QWebChannel(transport, function (channel) { resolve(channel.objects); });
});
function caller(name, noun) {
  const pending = new Map();
  let nextId = 1;
  const native = objects.then(function (all) {
    const object = all[name];
    object.answered.connect(function (id, ok, payload) {
      const call = pending.get(id);
      if (!call) { return; }
      pending.delete(id);
      if (ok) { call.resolve(JSON.parse(payload)); } else { call.reject(payload); }
    });
    return object;
  });
  return function (what, args) {
    return new Promise(function (resolve, reject) {
      let argsJson;
      try {
        argsJson = JSON.stringify(args === undefined ? {} : args);
      } catch (error) {
        reject('invalid args for ' + noun + ' `' + String(what) + '`: ' + String(error && error.message || error));
        return;
      }
      if (argsJson === undefined) { argsJson = '{}'; }
      const id = nextId++;
      pending.set(id, { resolve: resolve, reject: reject });
      native.then(function (object) { object.invoke(id, String(what), argsJson); });
    });
  };
}
const invoke = caller('travalto_bridge', 'command');
Object.defineProperty(window, '__TRAVALTO__', {
  value: Object.freeze({ invoke: invoke }),
  writable: false, enumerable: false, configurable: false
});
%2
})();
)JS")
        .arg(channel_js, extensions);
}

} // namespace travalto
