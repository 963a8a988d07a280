#include "shell/bridge.h"

#include "core/shell.h"
#include "logging/log.h"
#include "shell/access.h"
#include "shell/web_window.h"

#include <QFile>
#include <QWebEnginePage>

namespace travalto {

namespace {

QString fill(QString text, const QString& name, qsizetype limit = 0) {
    // The limit first: a name may itself contain "%2".
    return text.replace(QStringLiteral("%2"), QString::number(limit))
        .replace(QStringLiteral("%1"), name);
}

} // namespace

Bridge::Bridge(Shell& shell, QWebEnginePage* page)
    : QObject(page)
    , shell_(shell)
    , page_(page) {}

void Bridge::attach_to(WebWindow& window) {
    window_label_ = window.label();
    window_ = &window;
}

void Bridge::call(const QString& document, int id, const QString& family, const QString& name,
                  const QString& args_json) {
    latest_document_ = document;
    const QString command = name;
    const CallFamily* rules = shell_.command_table().family(family.toStdString());
    if (!rules) {
        answer(document, id, false, QStringLiteral("Command %1 not found").arg(command));
        return;
    }
    const QUrl page_url = page_ ? page_->url() : QUrl();
    const QString origin = url_origin(page_url);
    if (auto allowed = rules->access(command, window_label_, origin); !allowed) {
        if (rules->warn_on_refusal) {
            log_page_warn(
                QStringLiteral("Commande %1 refusée pour l'origine %2").arg(command, origin));
        }
        answer(document, id, false, QString::fromStdString(allowed.error()));
        return;
    }
    const auto handler = rules->handlers.find(command.toStdString());
    if (handler == rules->handlers.end()) {
        answer(document, id, false, fill(rules->not_found, command));
        return;
    }
    const QByteArray args_text = args_json.toUtf8();
    if (args_text.size() > max_args_bytes) {
        answer(document, id, false, fill(rules->too_large, command, max_args_bytes));
        return;
    }
    nlohmann::json args = nlohmann::json::parse(args_text.begin(), args_text.end(), nullptr,
                                                /*allow_exceptions=*/false);
    if (args.is_discarded()) {
        answer(document, id, false, fill(rules->not_json, command));
        return;
    }
    CommandCaller caller{window_label_.toStdString(), page_url.toString().toStdString(),
                         command.toStdString(), window_.data()};
    QCoro::connect(
        handler->second(shell_, std::move(caller), std::move(args)), this,
        [this, document, id](const CommandAnswer& result) {
            if (result) {
                answer(document, id, true,
                       QString::fromStdString(result->dump(
                           -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
            } else {
                answer(document, id, false, QString::fromStdString(result.error()));
            }
        });
}

void Bridge::answer(const QString& document, int id, bool ok, const QString& payload) {
    if (document != latest_document_) {
        return; // a newer document of the page has called since: this one is gone
    }
    emit answered(document, id, ok, payload);
}

QString bridge_script(const QList<PageScript>& page_scripts) {
    QFile channel_source(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channel_source.open(QIODevice::ReadOnly);
    const QString channel_js = QString::fromUtf8(channel_source.readAll());
    QString extensions;
    for (const PageScript& script : page_scripts) {
        extensions +=
            QStringLiteral("try { (function (call) {\n%1\n})(caller(%2, 'operation')); "
                           "} catch (error) {}\n")
                .arg(script.body,
                     QString::fromStdString(nlohmann::json(script.family.toStdString()).dump()));
    }
    // One channel per page: a second QWebChannel on the transport would take
    // its messages away from the first. Sub-frames get no transport at all.
    return QStringLiteral(R"JS((function () {
'use strict';
if (window.__TRAVALTO__ || !window.qt || !window.qt.webChannelTransport) { return; }
const transport = window.qt.webChannelTransport;
%1
const documentToken = Array.from(crypto.getRandomValues(new Uint32Array(4)),
                                 function (word) { return word.toString(16); }).join('-');
const pending = new Map();
let nextId = 1;
const native = new Promise(function (resolve) {
  new QWebChannel(transport, function (channel) {
    const object = channel.objects.travalto_bridge;
    object.answered.connect(function (document, id, ok, payload) {
      if (document !== documentToken) { return; }
      const call = pending.get(id);
      if (!call) { return; }
      pending.delete(id);
      if (ok) { call.resolve(JSON.parse(payload)); } else { call.reject(payload); }
    });
    resolve(object);
  });
});
function caller(family, noun) {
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
      native.then(function (object) { object.call(documentToken, id, family, String(what), argsJson); });
    });
  };
}
const invoke = caller('command', 'command');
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
