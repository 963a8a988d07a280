/*
 * Lets a page end the program or start it afresh. Both operations finish by asking the shell to
 * exit, and neither does so after a failure, so the page gets the error from a program that is
 * still running.
 */
#include "page_ops/process_plugin.h"

#include "core/shell.h"
#include "page_ops/page_args.h"
#include "page_ops/page_operations.h"
#include "platform/detached_start.h"

#include <QCoreApplication>

namespace travalto {

namespace {

QCoro::Task<PageAnswer> exit_process(PageCall call, nlohmann::json args) {
    // An absent or null code means 0; a fraction or a value outside the int range fails and
    // nothing exits.
    auto code = PageArgs(call.operation.toStdString(), args).optional_int("code", 0);
    if (!code) {
        return answer_now(code.failure());
    }
    call.shell.request_exit(*code);
    return answer_now(nlohmann::json(nullptr));
}

QCoro::Task<PageAnswer> relaunch_process(PageCall call, nlohmann::json) {
    const QString program = QCoreApplication::applicationFilePath();
    // A value returned here is an error text, so the branch is the failure case. The first
    // argument is the program's own name and is dropped: "app --x" is started again with just
    // "--x".
    if (start_detached(program, QCoreApplication::arguments().mid(1))) {
        return answer_now(fail("relaunch failed: cannot start " + program.toStdString()));
    }
    call.shell.request_exit(0);
    return answer_now(nlohmann::json(nullptr));
}

} // namespace

Result<void> ProcessPlugin::initialize(Shell& shell) {
    PageOperations& table = page_operations(shell);
    table.add("process.exit", exit_process);
    table.add("process.relaunch", relaunch_process);
    return {};
}

} // namespace travalto
