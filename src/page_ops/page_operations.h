#pragma once

#include "core/command_table.h"
#include "shell/page_script.h"

#include <QList>
#include <QString>

#include <string>
#include <vector>

namespace travalto {

class Shell;
class WebHost;
class WebWindow;

// The web window whose page called, or null once it has closed: an operation that waits (for
// a dialog, say) asks again after the wait.
WebWindow* calling_window(const CommandCaller& caller);

// An answer known at once, as a task.
QCoro::Task<CommandAnswer> answer_now(CommandAnswer answer);

// The operations that the shell offers to the program's own pages, and the scripts they add to
// every page. They are the family `family` of the shell's command table, handlers like the
// program's commands (they decode their arguments with CommandArgs of CallKind::operation),
// under the family's rule, which decides access before an operation runs: local pages of the
// windows granted in the configuration. An operation only does its work.
//
// Made with the shell's own operations (application information, the caller's window, log
// records), it joins every page `host` makes from then on (window.__TRAVALTO_SHELL__). Its owner
// makes it while the application is built, before the first window, and frees it before the
// host. Main thread.
class PageOperations {
public:
    static constexpr std::string_view family = "operation";

    PageOperations(Shell& shell, WebHost& host);
    PageOperations(const PageOperations&) = delete;
    PageOperations& operator=(const PageOperations&) = delete;

    void add(std::string name, CommandHandler operation);
    std::vector<std::string> names() const;

    // A page script run in every top-level page after the shell's page API exists, given
    // `call(operation, args)`, which returns a promise, and `report(error)`.
    void add_page_script(PageScript script) { page_scripts_.append(std::move(script)); }
    const QList<PageScript>& page_scripts() const { return page_scripts_; }

private:
    Shell& shell_;
    QList<PageScript> page_scripts_;
};

} // namespace travalto
