#include "shell/minimised_page.h"

#include "shell/web_window.h"

#include <QEvent>
#include <QQuickItem>
#include <QQuickWidget>

namespace travalto {

namespace {

// The view shows its page through a QQuickWidget, its focus proxy, whose root item holds the
// page's surface: the engine draws the page only while that item is visible.
void set_page_drawn(QWidget& view, bool drawn) {
    if (auto* surface = qobject_cast<QQuickWidget*>(view.focusProxy())) {
        if (QQuickItem* root = surface->rootObject()) {
            root->setVisible(drawn);
        }
    }
}

class PageAwakeWhenMinimised : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* view = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show) {
            set_page_drawn(*view, true);
        } else if (event->type() == QEvent::Hide && event->spontaneous()) {
            // Hidden by the window system, not by the program: minimised. The view would report
            // its page hidden.
            set_page_drawn(*view, false);
            return true;
        }
        return false;
    }
};

} // namespace

void keep_page_awake_when_minimised(WebWindow& window) {
    window.installEventFilter(new PageAwakeWhenMinimised(&window));
}

} // namespace travalto
