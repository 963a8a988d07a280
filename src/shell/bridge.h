#pragma once

#include "shell/page_script.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWebEnginePage;

namespace travalto {

class Shell;
class WebWindow;

// The native end of the bridge of one page, for every family of calls in the shell's command
// table. The page's script calls call(); the answer comes back through answered() with the
// same document and id. Who may call is decided at call time by the family's rule, from the
// label of the window that shows the page (none before one does) and the page's current
// address.
//
// A page's script names its document with a token of its own. Call ids restart in every
// document, so an answer is addressed to the document that asked: the script drops answers
// for other documents, and the bridge drops them once a newer document of the page has called.
class Bridge : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype max_args_bytes = 1024 * 1024;

    Bridge(Shell& shell, QWebEnginePage* page);

    // The window that shows the page from now on; calls are judged by its label.
    void attach_to(WebWindow& window);

public slots:
    void call(const QString& document, int id, const QString& family, const QString& name,
              const QString& args_json);

signals:
    // ok: payload is the answer as JSON text; otherwise the failure text.
    void answered(const QString& document, int id, bool ok, const QString& payload);

private:
    void answer(const QString& document, int id, bool ok, const QString& payload);

    Shell& shell_;
    QString window_label_;
    QPointer<WebWindow> window_;
    QPointer<QWebEnginePage> page_;
    QString latest_document_;
};

// A page script and the family of the command table its calls go to.
struct ExtensionScript {
    QString family;
    PageScript script;
};

// The script injected into every top-level page of the program's windows (scripts/bridge.js,
// after Qt's qwebchannel.js): opens the page's channel once, defines the frozen global
// window.__TRAVALTO__ with invoke(command, args), then runs each page script with
// call(operation, args) bound to its family and report(error), which warns on the page's console.
QString bridge_script(const QList<ExtensionScript>& extensions = {});

} // namespace travalto
