#pragma once

#include <QObject>

#include <chrono>
#include <optional>

class QWebEnginePage;

namespace travalto {

class Clock;

// How long a press lets a page do what needs the user's gesture: Chromium's transient user
// activation lasts as long.
inline constexpr std::chrono::seconds user_activation_period{5};

// The user's own presses in the window that shows a page: a mouse button, a key or a touch, as
// the system delivers them, never what a page's script makes up.
class UserActs : public QObject {
    Q_OBJECT
public:
    UserActs(QWebEnginePage& page, const Clock& clock);

    // True when the user pressed in the page's window less than `period` ago.
    bool within(std::chrono::milliseconds period) const;

    void record();

signals:
    void acted();

private:
    const Clock& clock_;
    std::optional<std::chrono::system_clock::time_point> last_;
};

// Watches the user's presses for `page` from now on.
UserActs& watch_user_acts(QWebEnginePage& page, const Clock& clock);
// The page's watcher; none before watch_user_acts().
UserActs* user_acts(const QWebEnginePage& page);

} // namespace travalto
