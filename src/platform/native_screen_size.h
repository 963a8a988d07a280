#pragma once

#include <QSize>

class QScreen;

namespace travalto {

// The screen's size in its own device pixels, as the window system reports it, without the
// round trip through Qt's rounded logical geometry (which is off by one at fractional scales).
QSize native_screen_size(const QScreen& screen);

} // namespace travalto
