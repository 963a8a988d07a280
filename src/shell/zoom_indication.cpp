#include "shell/zoom_indication.h"

#include "core/clock.h"

#include <QEvent>
#include <QPointer>

#include <functional>

namespace travalto {

namespace {

QCoro::Task<> hide_unless_shown_again(QPointer<ZoomIndication> indication, Clock& clock,
                                      std::function<bool()> shown_again) {
    auto pausing = clock.sleep_for(zoom_indication_time);
    if (co_await pausing && indication && !shown_again()) {
        indication->hide();
    }
}

} // namespace

ZoomIndication::ZoomIndication(QWidget& window, Clock& clock)
    : QLabel(&window)
    , window_(window)
    , clock_(clock) {
    setObjectName(QStringLiteral("zoom-indication"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);
    setMargin(6);
    hide();
    window_.installEventFilter(this);
}

void ZoomIndication::show_level(int percent) {
    setText(QStringLiteral("Zoom : %1 %").arg(percent));
    adjustSize();
    place();
    show();
    raise();
    const std::uint64_t shown = ++shown_;
    QPointer<ZoomIndication> self(this);
    hide_unless_shown_again(self, clock_, [self, shown] { return self->shown_ != shown; });
}

void ZoomIndication::place() {
    constexpr int inset = 12;
    move(window_.width() - width() - inset, inset);
}

bool ZoomIndication::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Resize && !isHidden()) {
        place();
    }
    return false;
}

} // namespace travalto
