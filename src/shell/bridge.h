#pragma once

#include "shell/page_script.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

class QWebEnginePage;

namespace travalto {

class IdleMemoryTrim;
class ServedDocuments;
class Shell;
class WebWindow;

// The native end of the bridge of one page, for every family of calls in the shell's command
// table. The page's script calls call(); the answer comes back through answered() with the
// same document and id. Who may call is decided at call time by the family's rule, from the
// label of the window that shows the page (none before one does) and the page's current
// address. At a local address, only a document that the program's assets served is of the local
// origin; any other (the engine's error page) is judged as of an opaque origin, "null". A call of a
// document at a local address whose load has not ended waits for that end.
//
// A page's script names its document with a token of its own. Call ids restart in every
// document, so an answer is addressed to the document that asked: the script drops answers
// for other documents, and the bridge drops them once a newer document of the page has called.
class Bridge : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype max_args_bytes = 1024 * 1024;

    // Every call counts as page traffic for `memory_trim`.
    Bridge(Shell& shell, IdleMemoryTrim& memory_trim, QWebEnginePage* page);

    // The window that shows the page from now on; calls are judged by its label.
    void attach_to(WebWindow& window);

public slots:
    void call(const QString& document, int id, const QString& family, const QString& name,
              const QString& args_json);

signals:
    // ok: payload is the answer as JSON text; otherwise the failure text.
    void answered(const QString& document, int id, bool ok, const QString& payload);

private:
    struct Call {
        QString document;
        int id = 0;
        QString family;
        QString name;
        QString args_json;
        QUrl page_url;
    };

    void judge(Call call);
    void run(const Call& call, const QString& origin);
    void judge_waiting_calls();
    void answer(const QString& document, int id, bool ok, const QString& payload);

    Shell& shell_;
    IdleMemoryTrim& memory_trim_;
    QString window_label_;
    QPointer<WebWindow> window_;
    QPointer<QWebEnginePage> page_;
    QString latest_document_;
    ServedDocuments* served_ = nullptr;
    std::vector<Call> waiting_;
};

// A page script and the family of the command table its calls go to.
struct ExtensionScript {
    QString family;
    PageScript script;
};

// The script injected into every top-level page of the program's windows (scripts/bridge.js,
// after Qt's qwebchannel.js): in a document of one of `origins` only, opens the page's channel
// once, defines the frozen global window.__TRAVALTO__ with invoke(command, args), then runs each
// page script with call(operation, args) bound to its family and report(error), which warns on
// the page's console.
QString bridge_script(const QList<ExtensionScript>& extensions, const QStringList& origins);

} // namespace travalto
