#include "shell/user_acts.h"

#include "core/clock.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

namespace travalto {

namespace {

// Sees the user's presses anywhere in the program and tells the page of the web window they
// were made in.
class PressWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // The system's input reaches a top-level window first; only then is it sent on.
        if ((type != QEvent::MouseButtonPress && type != QEvent::KeyPress &&
             type != QEvent::TouchBegin) ||
            !event->spontaneous() || !watched->isWindowType()) {
            return false;
        }
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() != watched) {
                continue;
            }
            auto* view = qobject_cast<QWebEngineView*>(top);
            if (UserActs* acts = view && view->page() ? user_acts(*view->page()) : nullptr) {
                acts->record();
            }
            break;
        }
        return false;
    }
};

void watch_presses() {
    static QPointer<PressWatcher> watcher;
    if (!watcher && qApp) {
        watcher = new PressWatcher(qApp);
        qApp->installEventFilter(watcher);
    }
}

} // namespace

UserActs::UserActs(QWebEnginePage& page, const Clock& clock)
    : QObject(&page)
    , page_(page)
    , clock_(clock) {}

bool UserActs::within(std::chrono::milliseconds period) const {
    const auto now = clock_.now();
    // A press belongs to the document it was made in: the sign-in page's is not the CRM's.
    return last_ && !last_->spent && last_->address == page_.url() && now >= last_->at &&
           now - last_->at < period;
}

bool UserActs::consume(std::chrono::milliseconds period) {
    if (!within(period)) {
        return false;
    }
    last_->spent = true;
    return true;
}

void UserActs::record() {
    last_ = Press{.at = clock_.now(), .address = page_.url()};
    emit acted();
}

UserActs& watch_user_acts(QWebEnginePage& page, const Clock& clock) {
    watch_presses();
    if (UserActs* existing = user_acts(page)) {
        return *existing;
    }
    return *new UserActs(page, clock);
}

UserActs* user_acts(const QWebEnginePage& page) {
    return page.findChild<UserActs*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace travalto
