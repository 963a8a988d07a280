#pragma once

#include <QSize>
#include <QString>
#include <QUrl>

namespace travalto {
class WebWindow;
}

namespace travalto::test {

// The address of the local page at `path` (for example "/crm.html").
QUrl local_page(const QString& path);

// The window labelled `label` of the shell that run_shell_tests() built: made on first use,
// showing `url` at `inner_size`, and loaded before it is given.
WebWindow& test_window(const QUrl& url, QSize inner_size = QSize(800, 600),
                       const QString& label = QStringLiteral("main"));

} // namespace travalto::test
