#pragma once

#include <QObject>

class QWebEnginePage;

namespace travalto {

// The user's own presses in the program's web windows: each click, key press or touch that the
// system delivers to a top-level window showing a page. A page's scripts cannot make one.
class UserPresses : public QObject {
    Q_OBJECT
public:
    // The application's one watcher, made on first use once the QApplication exists.
    static UserPresses& watch();

signals:
    // `page`: the page of the web window the user pressed in.
    void pressed(QWebEnginePage* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace travalto
