#pragma once

#include <QString>
#include <QStringList>

class QWebEnginePage;

namespace travalto::test {

// Shows `url` in the window labelled `label` of the shell that run_shell_tests() built, made on
// first use (640 × 480 at (60, 60), without the focus, showing the documents of `origins`: by
// default the local and the CRM origins and that of `url`), and gives its page once loaded.
QWebEnginePage* show_in(const QString& label, const QString& url, QStringList origins = {});

} // namespace travalto::test
