#include "page_ops/process_operations.h"

#include "core/command_args.h"
#include "core/shell.h"
#include "platform/detached_start.h"

#include <QCoreApplication>

namespace travalto {

namespace {

QCoro::Task<CommandAnswer> exit_process(Shell& shell, CommandCaller caller, nlohmann::json args) {
    auto code = CommandArgs(CallKind::operation, caller.name, args).optional_int("code", 0);
    if (!code) {
        return answer_now(code.failure());
    }
    shell.request_exit(*code);
    return answer_now(nlohmann::ordered_json(nullptr));
}

QCoro::Task<CommandAnswer> relaunch_process(Shell& shell, CommandCaller, nlohmann::json) {
    const QString program = QCoreApplication::applicationFilePath();
    if (start_detached(program, QCoreApplication::arguments().mid(1))) {
        return answer_now(fail("relaunch failed: cannot start " + program.toStdString()));
    }
    shell.request_exit(0);
    return answer_now(nlohmann::ordered_json(nullptr));
}

} // namespace

void add_process_operations(PageOperations& table) {
    table.add("process.exit", exit_process);
    table.add("process.relaunch", relaunch_process);
}

} // namespace travalto
