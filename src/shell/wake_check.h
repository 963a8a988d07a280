#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>

namespace travalto {

class CrmOutage;
class Shell;
class WebWindow;

// The main window after the system wakes from sleep (platform/system_resume.h): a page whose
// script thread no longer answers within a few seconds (on the shell's clock), its page process
// stuck or gone, is reloaded in a new page process; an outage tries the server at once. Other
// windows are left as they are.
class WakeCheck : public QObject {
    Q_OBJECT
public:
    WakeCheck(WebWindow& window, Shell& shell, CrmOutage& outage);

    // The address to load again when the page process that ended was one this check ended;
    // empty for any other end.
    QUrl take_ended_page();

private:
    QCoro::Task<> check_page();

    WebWindow& window_;
    Shell& shell_;
    CrmOutage& outage_;
    QUrl reload_url_;
};

} // namespace travalto
