#pragma once

#include <QObject>

class QWebEnginePage;

namespace travalto {

// The zoom of one window's page, in the steps of zoom_steps.h. The level holds for the session,
// whatever the page shows: the engine keeps the page's factor across its navigations, to another
// site and a new page process included, and gives it to that page alone (a call window showing
// the same site stays at 100 %).
class PageZoom : public QObject {
    Q_OBJECT
public:
    explicit PageZoom(QWebEnginePage& page);

    int percent() const { return percent_; }
    void step_up();
    void step_down();
    void reset();

signals:
    void changed(int percent);

private:
    void set(int percent);

    QWebEnginePage& page_;
    int percent_;
};

} // namespace travalto
