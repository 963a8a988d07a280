#pragma once

#include <QObject>
#include <QUrl>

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

    // True when the user pressed in the page's window less than `period` ago, in the document the
    // page still shows (a clock set back makes no press recent).
    bool within(std::chrono::milliseconds period) const;
    // The same, and spends that press: true once for each press.
    bool consume(std::chrono::milliseconds period);

    void record();

signals:
    void acted();

private:
    struct Press {
        std::chrono::system_clock::time_point at;
        QUrl address;
        bool spent = false;
    };

    const QWebEnginePage& page_;
    const Clock& clock_;
    std::optional<Press> last_;
};

// Watches the user's presses for `page` from now on.
UserActs& watch_user_acts(QWebEnginePage& page, const Clock& clock);
// The page's watcher; none before watch_user_acts().
UserActs* user_acts(const QWebEnginePage& page);

} // namespace travalto
