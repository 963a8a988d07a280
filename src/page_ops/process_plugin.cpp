#include "page_ops/process_plugin.h"

#include "page_ops/page_args.h"
#include "page_ops/page_operations.h"
#include "shell/shell.h"

#include <QCoreApplication>
#include <QProcess>

namespace travalto {

namespace {

void exit_process(const PageCall& call, const nlohmann::json& args, PageReply reply) {
    auto code = PageArgs(call.operation.toStdString(), args).optional_int("code", 0);
    if (!code) {
        reply(code.failure());
        return;
    }
    reply(nlohmann::json(nullptr));
    call.shell.request_exit(*code);
}

void relaunch_process(const PageCall& call, const nlohmann::json&, PageReply reply) {
    const QString program = QCoreApplication::applicationFilePath();
    if (!QProcess::startDetached(program, QCoreApplication::arguments().mid(1))) {
        reply(fail("relaunch failed: cannot start " + program.toStdString()));
        return;
    }
    reply(nlohmann::json(nullptr));
    call.shell.request_exit(0);
}

} // namespace

Result<void> ProcessPlugin::initialize(Shell& shell) {
    PageOperations& table = page_operations(shell);
    table.add("process.exit", exit_process);
    table.add("process.relaunch", relaunch_process);
    return {};
}

} // namespace travalto
