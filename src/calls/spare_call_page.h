#pragma once

#include "shell/web_page.h"
#include "shell/web_window.h"

#include <QObject>
#include <QPointer>

class QWebEngineLoadingInfo;

namespace travalto {

class Shell;
class WebHost;

// One page kept ready for the next call window while the main window shows the CRM: made as a
// call window's page is (transparent), on about:blank so that its page process runs, never shown
// by itself and no window. A call window takes it and loads its own address in it, which spares
// it the start of a page process; the next spare is made once that address has loaded, so that
// the two do not compete. A spare whose process ends is replaced; none is kept while the main
// window is elsewhere (the sign-in page) or gone, until a main window made again shows the CRM.
// Its owner frees it before the host, once the windows are gone.
class SpareCallPage : public QObject {
    Q_OBJECT
public:
    // Keeps no page until keep().
    SpareCallPage(Shell& shell, WebHost& host);
    ~SpareCallPage() override;

    // From now on, keeps a spare page while the main window, open now or made later, shows the
    // CRM.
    void keep();

    // The ready page, handed over to the caller; null when none is ready.
    WebPage* take();

    // A spare has loaded about:blank and its page process runs.
    bool ready() const { return page_ && page_ready_; }
    // The spare's page process, 0 when there is no spare or none has started yet.
    qint64 renderer_pid() const;

signals:
    // A new spare has become ready.
    void readied();

private:
    void follow(WebWindow& main);
    void follow_main_window(const QWebEngineLoadingInfo& info);
    void prepare();
    void check_ready();
    void replace_dead();
    void drop();

    WebHost& host_;
    QString server_origin_;
    QString main_label_;
    bool kept_ = false;
    // The main window followed now, compared by address only: it may be half destroyed when
    // its `destroyed` signal arrives, so never used as a WebWindow.
    const QObject* followed_ = nullptr;
    bool main_shows_crm_ = false;
    QPointer<WebPage> page_; // the spare, a child of this object
    bool page_loaded_ = false;
    bool page_ready_ = false;
    QPointer<WebPage> in_use_; // taken; its window's address is still loading
};

} // namespace travalto
