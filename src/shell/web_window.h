#pragma once

#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWebEngineView>

#include <optional>

namespace travalto {

class WebHost;
class WebPage;

// What a window is made with. Sizes and positions are logical pixels.
struct WindowSpec {
    QString label;
    QString title;
    QUrl url;
    QSize inner_size;
    QSize min_size;
    std::optional<QPointF> position; // centred on the primary screen when absent
    bool resizable = true;
    bool decorations = true;
    bool transparent = false;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool visible = true;
    bool focus = true;
    // The context menu offers the editing items alone (call windows).
    bool editing_menu_only = false;
    // Finding in the page, zoom and reload from the keyboard, as in a browser (the main window).
    bool page_keys = false;
    // The origins whose documents the window's top level may show (about:blank always).
    QStringList origins;
};

// A top-level webview window known to the shell by its label. Its page
// carries the command bridge.
class WebWindow : public QWebEngineView {
    Q_OBJECT
public:
    // Shows `page`, made ahead of the window, or a new page when none is given, and loads the
    // spec's address in it. The window owns the page.
    WebWindow(WebHost& host, const WindowSpec& spec, WebPage* page = nullptr);

    const QString& label() const { return label_; }
    const QStringList& origins() const { return origins_; }

    void reveal();
    void move_to(QPointF logical_position);
    // Opens the developer tools of the window's page in a window of their own, or brings that
    // window forward.
    void open_devtools();

signals:
    // The window has accepted a close request; it is hidden now and deleted later.
    void closing();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString label_;
    QStringList origins_;
    bool skip_taskbar_ = false;
    // A position asked for before the native window existed, for its device pixels.
    std::optional<QPointF> pending_position_;
    QPointer<QWebEngineView> devtools_;
};

} // namespace travalto
