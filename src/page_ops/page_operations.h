#pragma once

#include "core/command_table.h"
#include "shell/page_script.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace travalto {

class Shell;
class WebWindow;

// The window whose page called an operation. The window may close while an
// operation waits (a dialog, for example): check it before use.
struct PageCall {
    Shell& shell;
    QPointer<WebWindow> window;
    QString operation;
};

// An operation's answer: a JSON value or a failure text.
using PageAnswer = Result<nlohmann::json>;
using PageOperation = std::function<QCoro::Task<PageAnswer>(PageCall call, nlohmann::json args)>;

// An answer known at once, as a task.
QCoro::Task<PageAnswer> answer_now(PageAnswer answer);

// The operations that the shell and its plug-ins offer to the program's own pages, and the
// scripts they add to every page. They are the family `family` of the shell's command table,
// whose rule decides access before an operation runs: local pages of the windows granted in
// the configuration. An operation only does its work.
class PageOperations {
public:
    static constexpr std::string_view family = "operation";

    explicit PageOperations(Shell& shell);

    void add(std::string name, PageOperation operation);
    std::vector<std::string> names() const;

    // A page script run in every top-level page after the shell's page API exists, given
    // `call(operation, args)`, which returns a promise, and `report(error)`.
    void add_page_script(PageScript script) { page_scripts_.append(std::move(script)); }
    const QList<PageScript>& page_scripts() const { return page_scripts_; }

private:
    Shell& shell_;
    QList<PageScript> page_scripts_;
};

// The shell's table, created with the shell's own operations (application
// information, the caller's window, log records) on first use, when it also
// joins every page made from then on (window.__TRAVALTO_SHELL__). Main thread.
PageOperations& page_operations(Shell& shell);

} // namespace travalto
