#include "shell/page_zoom.h"

#include "shell/zoom_steps.h"

#include <QWebEnginePage>

namespace travalto {

PageZoom::PageZoom(QWebEnginePage& page)
    : QObject(&page)
    , page_(page)
    , percent_(default_zoom) {}

void PageZoom::step_up() {
    set(zoom_step_up(percent_));
}

void PageZoom::step_down() {
    set(zoom_step_down(percent_));
}

void PageZoom::reset() {
    set(default_zoom);
}

void PageZoom::set(int percent) {
    percent_ = percent;
    page_.setZoomFactor(percent_ / 100.0);
    // Also at either end, where the level stays: the user sees why nothing moved.
    emit changed(percent_);
}

} // namespace travalto
