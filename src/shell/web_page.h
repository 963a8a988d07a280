#pragma once

#include <QWebEnginePage>

namespace travalto {

class Bridge;
class Shell;
class WebWindow;

// A page of the program's windows, made with its window or ahead of it: the command bridge on
// the page's one channel, the bridge and page scripts, the media policy, the sign-in dialogs,
// links that leave the program. Until a window shows it, the page belongs to no window: its bridge
// has no label to judge calls by.
class WebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit WebPage(Shell& shell, QObject* parent = nullptr);

    // The window that shows this page from now on; calls are judged by its label.
    void attach_to(WebWindow& window);

private:
    Bridge* bridge_ = nullptr;
};

} // namespace travalto
