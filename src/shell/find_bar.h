#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QWebEngineFindTextResult;
class QWebEnginePage;

namespace travalto {

// The window's bar for finding text in its page with the engine's own search: a strip along the
// bottom of the window, which the page gives up its height to while it shows, so that it never
// covers the page. Entrée finds the next match, Maj+Entrée the previous one, Échap closes it.
class FindBar : public QWidget {
    Q_OBJECT
public:
    // A child of `window`, hidden until open().
    FindBar(QWebEnginePage& page, QWidget& window);

    // Shows the bar with the focus in its field, the text there selected, and finds it again.
    void open();
    // Hides the bar, clears the page's highlight and gives the focus back to the page.
    void close_bar();
    void find_next();
    void find_previous();

signals:
    void opened();
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void find(bool backward);
    void show_result(const QWebEngineFindTextResult& result);
    void place();

    QWebEnginePage& page_;
    QWidget& window_;
    QLineEdit* field_;
    QLabel* status_;
};

} // namespace travalto
