#include "shell/bridge.h"

#include "core/shell.h"
#include "logging/log.h"
#include "shell/access.h"
#include "shell/idle_memory_trim.h"
#include "shell/served_documents.h"
#include "shell/web_host.h"
#include "shell/web_window.h"

#include <QWebEnginePage>

#include <utility>

namespace travalto {

namespace {

QString json_string(const QString& text) {
    return QString::fromStdString(nlohmann::json(text.toStdString()).dump());
}

} // namespace

Bridge::Bridge(Shell& shell, IdleMemoryTrim& memory_trim, QWebEnginePage* page)
    : QObject(page)
    , shell_(shell)
    , memory_trim_(memory_trim)
    , page_(page)
    , served_(new ServedDocuments(*page)) {
    connect(served_, &ServedDocuments::decided, this, &Bridge::judge_waiting_calls);
}

void Bridge::attach_to(WebWindow& window) {
    window_label_ = window.label();
    window_ = &window;
}

void Bridge::call(const QString& document, int id, const QString& family, const QString& name,
                  const QString& args_json) {
    memory_trim_.traffic();
    latest_document_ = document;
    judge({document, id, family, name, args_json, page_ ? page_->url() : QUrl()});
}

void Bridge::judge(Call call) {
    QString origin = url_origin(call.page_url);
    if (origin == WebHost::local_origin()) {
        switch (served_->verdict(call.document)) {
        case ServedDocuments::Verdict::undecided:
            waiting_.push_back(std::move(call));
            return;
        case ServedDocuments::Verdict::not_served:
            origin = QStringLiteral("null");
            break;
        case ServedDocuments::Verdict::served:
            break;
        }
    }
    run(call, origin);
}

void Bridge::judge_waiting_calls() {
    std::vector<Call> calls = std::exchange(waiting_, {});
    for (Call& call : calls) {
        judge(std::move(call));
    }
}

void Bridge::run(const Call& call, const QString& origin) {
    const QString& document = call.document;
    const int id = call.id;
    const QString& command = call.name;
    const CallFamily* rules = shell_.command_table().family(call.family.toStdString());
    if (!rules) {
        answer(document, id, false, QStringLiteral("Command %1 not found").arg(command));
        return;
    }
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
        answer(document, id, false, rules->not_found.arg(command));
        return;
    }
    const QByteArray args_text = call.args_json.toUtf8();
    if (args_text.size() > max_args_bytes) {
        answer(document, id, false, rules->too_large.arg(command, QString::number(max_args_bytes)));
        return;
    }
    nlohmann::json args = nlohmann::json::parse(args_text.begin(), args_text.end(), nullptr,
                                                /*allow_exceptions=*/false);
    if (args.is_discarded()) {
        answer(document, id, false, rules->not_json.arg(command));
        return;
    }
    CommandCaller caller{window_label_.toStdString(), call.page_url.toString().toStdString(),
                         command.toStdString(), window_.data()};
    QCoro::connect(
        handler->second(shell_, std::move(caller), std::move(args)), this,
        [this, document = call.document, id](const CommandAnswer& result) {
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

QString bridge_script(const QList<ExtensionScript>& extensions, const QStringList& origins) {
    // bridge.js is a function expression; it is called with Qt's QWebChannel, the list of the
    // page scripts, each a function expression itself, and the origins.
    QString list;
    for (const ExtensionScript& extension : extensions) {
        list += QStringLiteral("{ family: ") + json_string(extension.family) +
                QStringLiteral(", name: ") + json_string(extension.script.name) +
                QStringLiteral(", run: (\n") + extension.script.source + QStringLiteral("\n) },\n");
    }
    QStringList quoted_origins;
    for (const QString& origin : origins) {
        quoted_origins.append(json_string(origin));
    }
    const QString origin_list = quoted_origins.join(QStringLiteral(", "));
    return QStringLiteral("(function () {\n'use strict';\n") +
           resource_text(QStringLiteral(":/qtwebchannel/qwebchannel.js")) +
           QStringLiteral("\nconst travaltoBridge = (\n") +
           resource_text(QStringLiteral(":/travalto/scripts/bridge.js")) +
           QStringLiteral("\n);\ntravaltoBridge(QWebChannel, [\n") + list + QStringLiteral("], [") +
           origin_list + QStringLiteral("]);\n})();\n");
}

} // namespace travalto
