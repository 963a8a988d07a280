#pragma once

#include <QString>

namespace travalto {

// A script of the program's pages, kept as a .js file in the source tree and compiled into the
// program's resources under :/travalto/scripts/. A page script is one function expression,
// `(function (call, report) { ... })`, that the bridge runs once in every top-level page
// (shell/bridge.h).
struct PageScript {
    QString name; // the file's base name, which names the script in the page's reports
    QString source;
};

// The text of a resource compiled into the program. A missing one is a broken build: the
// program ends.
QString resource_text(const QString& path);

// The page script :/travalto/scripts/<name>.js.
PageScript page_script(const QString& name);

} // namespace travalto
