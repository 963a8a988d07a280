#include "page_ops/log_operation.h"

#include "core/command_args.h"

#include <string>

Q_LOGGING_CATEGORY(page_log, "webview", QtInfoMsg)

namespace travalto {

void add_log_operation(PageOperations& table) {
    table.add("log.write", [](Shell&, CommandCaller caller, nlohmann::json args) {
        CommandArgs reader(CallKind::operation, caller.name, args);
        std::string level;
        std::string message;
        reader.read("level", level);
        reader.read("message", message);
        if (const auto& failure = reader.failure()) {
            return answer_now(*failure);
        }
        const QString text = QString::fromStdString(message);
        if (level == "trace" || level == "debug") {
            qCDebug(page_log).noquote() << text;
        } else if (level == "info") {
            qCInfo(page_log).noquote() << text;
        } else if (level == "warn") {
            qCWarning(page_log).noquote() << text;
        } else if (level == "error") {
            qCCritical(page_log).noquote() << text;
        } else {
            return answer_now(
                fail("invalid args `level` for operation `log.write`: unknown level " + level));
        }
        return answer_now(nlohmann::ordered_json(nullptr));
    });
}

} // namespace travalto
