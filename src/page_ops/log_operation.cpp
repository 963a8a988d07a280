#include "page_ops/log_operation.h"

#include "page_ops/page_args.h"

Q_LOGGING_CATEGORY(page_log, "webview", QtInfoMsg)

namespace travalto {

void add_log_operation(PageOperations& table) {
    table.add("log.write", [](const PageCall& call, const nlohmann::json& args, PageReply reply) {
        const PageArgs reader(call.operation.toStdString(), args);
        auto level = reader.required_string("level");
        if (!level) {
            reply(level.failure());
            return;
        }
        auto message = reader.required_string("message");
        if (!message) {
            reply(message.failure());
            return;
        }
        const QString text = QString::fromStdString(*message);
        if (*level == "trace" || *level == "debug") {
            qCDebug(page_log).noquote() << text;
        } else if (*level == "info") {
            qCInfo(page_log).noquote() << text;
        } else if (*level == "warn") {
            qCWarning(page_log).noquote() << text;
        } else if (*level == "error") {
            qCCritical(page_log).noquote() << text;
        } else {
            reply(fail("invalid args `level` for operation `log.write`: unknown level " + *level));
            return;
        }
        reply(nlohmann::json(nullptr));
    });
}

} // namespace travalto
