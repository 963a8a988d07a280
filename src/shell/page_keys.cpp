#include "shell/page_keys.h"

#include "shell/find_bar.h"
#include "shell/page_zoom.h"
#include "shell/web_window.h"
#include "shell/zoom_indication.h"

#include <QEvent>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWebEnginePage>
#include <QWheelEvent>

#include <functional>
#include <initializer_list>

namespace travalto {

namespace {

// One notch of a mouse wheel; a touchpad sends fractions of it.
constexpr int wheel_notch = 120;

class PageKeys : public QObject {
public:
    PageKeys(WebWindow& window, Clock& clock)
        : QObject(&window)
        , window_(window)
        , clock_(clock)
        , zoom_(*new PageZoom(*window.page())) {
        on({QKeySequence(Qt::CTRL | Qt::Key_F)}, [this] { find_bar().open(); });
        find_next_ = on({QKeySequence(Qt::Key_F3)}, [this] { find_bar().find_next(); });
        find_previous_ =
            on({QKeySequence(Qt::SHIFT | Qt::Key_F3)}, [this] { find_bar().find_previous(); });
        // F3 stays the page's while nothing is being found.
        find_next_->setEnabled(false);
        find_previous_->setEnabled(false);

        on({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
           [this] { zoom_.step_up(); });
        on({QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { zoom_.step_down(); });
        on({QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { zoom_.reset(); });
        connect(&zoom_, &PageZoom::changed, this, [this](int percent) {
            if (!indication_) {
                indication_ = new ZoomIndication(window_, clock_);
            }
            indication_->show_level(percent);
        });

        on({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)},
           [this] { window_.page()->triggerAction(QWebEnginePage::Reload); });
        on({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
           [this] { window_.page()->triggerAction(QWebEnginePage::ReloadAndBypassCache); });

        // The wheel turns over the view's own widgets, the page's surface first, which the engine
        // may replace: each one is watched as it joins the view.
        window_.installEventFilter(this);
        for (QObject* child : window_.children()) {
            if (child != this) {
                child->installEventFilter(this);
            }
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_) {
            if (event->type() == QEvent::ChildAdded) {
                static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
            }
            return false;
        }
        if (event->type() != QEvent::Wheel) {
            return false;
        }
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier)) {
            return false;
        }
        wheel_turn_ += wheel->angleDelta().y();
        for (; wheel_turn_ >= wheel_notch; wheel_turn_ -= wheel_notch) {
            zoom_.step_up();
        }
        for (; wheel_turn_ <= -wheel_notch; wheel_turn_ += wheel_notch) {
            zoom_.step_down();
        }
        return true;
    }

private:
    QShortcut* on(std::initializer_list<QKeySequence> keys, const std::function<void()>& act) {
        QShortcut* last = nullptr;
        for (const QKeySequence& key : keys) {
            last = new QShortcut(key, &window_);
            connect(last, &QShortcut::activated, this, act);
        }
        return last;
    }

    // Made on the first Ctrl+F: nothing of it before the first page.
    FindBar& find_bar() {
        if (!find_bar_) {
            find_bar_ = new FindBar(*window_.page(), window_);
            connect(find_bar_, &FindBar::opened, this, [this] { enable_find_keys(true); });
            connect(find_bar_, &FindBar::closed, this, [this] { enable_find_keys(false); });
        }
        return *find_bar_;
    }

    void enable_find_keys(bool enabled) {
        find_next_->setEnabled(enabled);
        find_previous_->setEnabled(enabled);
    }

    WebWindow& window_;
    Clock& clock_;
    PageZoom& zoom_;
    QShortcut* find_next_ = nullptr;
    QShortcut* find_previous_ = nullptr;
    QPointer<FindBar> find_bar_;
    QPointer<ZoomIndication> indication_;
    int wheel_turn_ = 0;
};

} // namespace

void offer_page_keys(WebWindow& window, Clock& clock) {
    new PageKeys(window, clock);
}

} // namespace travalto
