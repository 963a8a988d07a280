#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWebEnginePage;

namespace travalto {

class Shell;

// The native end of the command bridge of one page. The page's script calls
// invoke(); the answer comes back through answered() with the same id.
// Commands are taken only while the window's top-level page is a local page
// or a page of the CRM server; the page's address is read at call time.
class Bridge : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype max_args_bytes = 1024 * 1024;

    Bridge(Shell& shell, QString window_label, QWebEnginePage* page);

public slots:
    void invoke(int id, const QString& command, const QString& args_json);

signals:
    // ok: payload is the answer as JSON text; otherwise the failure text.
    void answered(int id, bool ok, const QString& payload);

private:
    Shell& shell_;
    QString window_label_;
    QPointer<QWebEnginePage> page_;
};

// The script injected into every top-level page of the program's windows:
// opens the page's channel once, defines the frozen global
// window.__TRAVALTO__ with invoke(command, args), then runs each of
// `page_scripts` with call(operation, args) for the shell's page operations.
QString bridge_script(const QStringList& page_scripts = {});

} // namespace travalto
