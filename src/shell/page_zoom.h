#pragma once

#include <QObject>

class QWebEnginePage;

namespace travalto {

// The zoom of one window's page, in the steps of zoom_steps.h. The level holds for the session,
// whatever the page shows: the engine keeps a level per page process, which a navigation to
// another site replaces with a new one at 100 %, so each navigation gets it again.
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
    void apply();

    QWebEnginePage& page_;
    int percent_;
};

} // namespace travalto
