#include "support/x11_probe.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QWidget>

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace travalto::test {

QString run_tool(const QString& program, const QStringList& arguments, int timeout_ms) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList search_windows(const QStringList& criteria) {
    // xdotool walks the window tree while programs change it: a window destroyed between its
    // listing and its reading ends the search with an X error and no answer. Such a search is
    // made again; one that ends without error stands, windows found or not.
    QString found;
    for (int attempt = 0; attempt < 10; ++attempt) {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} +
                         criteria);
        if (!search.waitForFinished(10000)) {
            search.kill();
            search.waitForFinished();
            continue;
        }
        found = QString::fromUtf8(search.readAllStandardOutput());
        if (search.readAllStandardError().isEmpty()) {
            break;
        }
    }
    return found.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList find_windows(const QString& title_regex) {
    return search_windows({QStringLiteral("--name"), title_regex});
}

QRect x11_geometry(const QString& window_id) {
    const QString info = run_tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window_id});
    auto number = [&](const char* label) {
        const QRegularExpression pattern(
            QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(label)));
        return pattern.match(info).captured(1).toInt();
    };
    return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
            number("Height")};
}

QStringList x11_net_wm_state(const QString& window_id) {
    const QString line = x11_property(window_id, QStringLiteral("_NET_WM_STATE"));
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) {
        return {};
    }
    QStringList atoms = line.mid(equals + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& atom : atoms) {
        atom = atom.trimmed();
    }
    return atoms;
}

QString x11_property(const QString& window_id, const QString& property) {
    // In a UTF-8 locale xprop prints UTF8_STRING text as it is, not as octal escapes.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xprop"), {QStringLiteral("-id"), window_id, property});
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QSize x11_screen_size() {
    const QString info = run_tool(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    auto number = [&](const char* label) {
        const QRegularExpression pattern(QStringLiteral("%1:\\s+(\\d+)").arg(QLatin1String(label)));
        return pattern.match(info).captured(1).toInt();
    };
    return {number("Width"), number("Height")};
}

namespace {

xcb_atom_t intern_atom(xcb_connection_t* connection, const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Qt's requests reach the server and the events already sent to this process are handled, when
// this process has a connection of its own (a QGuiApplication, not a QCoreApplication).
void sync_own_connection() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::sync();
    }
}

} // namespace

bool window_manager_sync() {
    sync_own_connection();
    int screen_number = 0;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, &screen_number), &xcb_disconnect);
    xcb_connection_t* x = connection.get();
    if (xcb_connection_has_error(x)) {
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (; screen_number > 0; --screen_number) {
        xcb_screen_next(&screens);
    }
    const xcb_screen_t* screen = screens.data;
    const xcb_atom_t request = intern_atom(x, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = intern_atom(x, "_NET_FRAME_EXTENTS");

    const xcb_window_t probe = xcb_generate_id(x);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                      &events);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = probe;
    message.type = request;
    xcb_send_event(x, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(x);

    const QDeadlineTimer deadline(std::chrono::seconds(20));
    pollfd readable{xcb_get_file_descriptor(x), POLLIN, 0};
    while (!deadline.hasExpired()) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
            const auto* changed = reinterpret_cast<xcb_property_notify_event_t*>(event);
            const bool answered = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                                  changed->window == probe && changed->atom == extents;
            std::free(event);
            if (answered) {
                sync_own_connection();
                return true;
            }
        }
        if (xcb_connection_has_error(x)) {
            return false;
        }
        poll(&readable, 1, static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    return false;
}

bool x11_selection_owned(const QString& selection) {
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    xcb_connection_t* x = connection.get();
    if (xcb_connection_has_error(x)) {
        return false;
    }
    const xcb_atom_t atom = intern_atom(x, selection.toLatin1().constData());
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, atom), nullptr), &std::free);
    return owner && owner->owner != xcb_window_t{XCB_WINDOW_NONE};
}

void x11_click(QPoint global_logical, const QString& button, const QWidget& on) {
    const QPoint device = (QPointF(global_logical) * on.devicePixelRatioF()).toPoint();
    const QString y = QString::number(device.y());
    run_tool(QStringLiteral("xdotool"),
             {QStringLiteral("mousemove"), QStringLiteral("--sync"),
              QString::number(device.x() - 1), y, QStringLiteral("mousemove"),
              QStringLiteral("--sync"), QString::number(device.x()), y, QStringLiteral("click"),
              button});
}

} // namespace travalto::test
