#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWebEnginePage;

namespace travalto {

class Shell;
class WebWindow;

// The native end of the shell's page operations for one page, next to the
// command bridge on the same channel. Who may call is decided here, at call
// time, from the window's own label and the page's current address; nothing
// the page says about itself is taken into account.
class PageOpsBridge : public QObject {
    Q_OBJECT
public:
    PageOpsBridge(Shell& shell, WebWindow& window, QWebEnginePage* page);

public slots:
    void invoke(int id, const QString& operation, const QString& args_json);

signals:
    // ok: payload is the answer as JSON text; otherwise the failure text.
    void answered(int id, bool ok, const QString& payload);

private:
    Shell& shell_;
    QString window_label_;
    QPointer<WebWindow> window_;
    QPointer<QWebEnginePage> page_;
};

} // namespace travalto
