#pragma once

#include "shell/command_table.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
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
// Delivers the answer of an operation to the calling page, at most once.
using PageReply = std::function<void(PageAnswer)>;
using PageOperation =
    std::function<void(const PageCall& call, const nlohmann::json& args, PageReply reply)>;

// The operations that the shell and its plug-ins offer to pages, and the
// scripts they add to every page. Access is decided before an operation runs
// (check_page_operation); an operation only does its work.
class PageOperations {
public:
    void add(std::string name, PageOperation operation) {
        operations_.insert_or_assign(std::move(name), std::move(operation));
    }
    const PageOperation* find(const std::string& name) const {
        const auto found = operations_.find(name);
        return found == operations_.end() ? nullptr : &found->second;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& entry : operations_) {
            all.push_back(entry.first);
        }
        return all;
    }

    // A script body run in every top-level page after the shell's page API
    // exists; `call(operation, args)` is in scope and returns a promise.
    void add_page_script(QString body) { page_scripts_.append(std::move(body)); }
    const QStringList& page_scripts() const { return page_scripts_; }

private:
    std::map<std::string, PageOperation, std::less<>> operations_;
    QStringList page_scripts_;
};

// The shell's table, created with the shell's own operations (application
// information, the caller's window, log records) on first use, when it also
// joins every page made from then on (window.__TRAVALTO_SHELL__). Main thread.
PageOperations& page_operations(Shell& shell);

} // namespace travalto
