#include "shell/page_zoom.h"

#include "shell/zoom_steps.h"

#include <QWebEnginePage>

namespace travalto {

PageZoom::PageZoom(QWebEnginePage& page)
    : QObject(&page)
    , page_(page)
    , percent_(default_zoom) {
    connect(&page, &QWebEnginePage::urlChanged, this, &PageZoom::apply);
    connect(&page, &QWebEnginePage::loadFinished, this, &PageZoom::apply);
}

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
    apply();
    // Also at either end, where the level stays: the user sees why nothing moved.
    emit changed(percent_);
}

void PageZoom::apply() {
    const qreal factor = percent_ / 100.0;
    if (!qFuzzyCompare(page_.zoomFactor(), factor)) {
        page_.setZoomFactor(factor);
    }
}

} // namespace travalto
