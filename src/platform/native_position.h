#pragma once

#include <QPointF>

class QWidget;

namespace travalto {

// Puts a top-level window's top-left corner on the device pixel of `logical`, a position in
// logical pixels of the desktop that is not rounded: its device pixels times the screen's scale,
// rounded once. Qt's own move() takes whole logical pixels, whose device pixels miss a fractional
// position by up to a pixel (x 1360.666… at scale 1.5 is 2041, where 1361 gives 2042). Acts on
// the native window, so only once the widget has one; the widget's own geometry follows when the
// window system reports the move.
void move_to_device_pixel(QWidget& window, QPointF logical);

} // namespace travalto
