#pragma once

#include <QLabel>

#include <chrono>
#include <cstdint>

namespace travalto {

class Clock;

// How long the zoom level shows after it changed.
inline constexpr std::chrono::milliseconds zoom_indication_time{1500};

// "Zoom : 125 %" in the window's top right corner for a moment after the level changed; the
// mouse goes through it to the page.
class ZoomIndication : public QLabel {
    Q_OBJECT
public:
    ZoomIndication(QWidget& window, Clock& clock);

    void show_level(int percent);

private:
    void place();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget& window_;
    Clock& clock_;
    std::uint64_t shown_ = 0;
};

} // namespace travalto
