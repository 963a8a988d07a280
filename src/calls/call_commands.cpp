#include "calls/call_commands.h"

#include "calls/call_pages.h"
#include "calls/placement.h"
#include "calls/primary_monitor.h"
#include "calls/spare_call_page.h"
#include "core/command_args.h"
#include "core/main_window.h"
#include "core/shell.h"
#include "logging/log.h"
#include "shell/access.h"
#include "shell/web_host.h"
#include "shell/web_window.h"

#include <QUrl>

namespace travalto {

namespace {

const QString incoming_label = QString::fromLatin1(incoming_call_label);
const QString mini_label = QString::fromLatin1(call_mini_label);

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// Where the call windows are made.
struct CallWindows {
    WebHost& host;
    SpareCallPage& spare;
};

// Shows, un-minimises and focuses a window that already exists; its content stays.
bool refocus_existing(CallWindows calls, const QString& label) {
    WebWindow* existing = calls.host.window(label);
    if (!existing) {
        return false;
    }
    existing->reveal();
    log_info(QStringLiteral("  → existait déjà, re-focusée"));
    return true;
}

struct FloatingWindow {
    QString label;
    QString title;
    LogicalSize size;
    bool focus;
    const char* build_error_prefix;
    const char* created_line;
};

// Parses the address, creates the window at its place, and reports the outcome.
CommandAnswer open_floating_window(CallWindows calls, Shell& shell, const FloatingWindow& kind,
                                   const std::string& address, LogicalPoint position) {
    const QUrl url(qt(address), QUrl::StrictMode);
    if (!url.isValid()) {
        return fail(url.errorString().toStdString());
    }
    WindowSpec spec;
    spec.label = kind.label;
    spec.title = kind.title;
    spec.url = url;
    spec.inner_size = QSize(static_cast<int>(kind.size.width), static_cast<int>(kind.size.height));
    spec.position = QPointF(position.x, position.y);
    spec.resizable = false;
    spec.decorations = false;
    spec.transparent = true;
    spec.always_on_top = true;
    spec.skip_taskbar = true;
    spec.focus = kind.focus;
    spec.editing_menu_only = true;
    spec.origins = {crm_origin(shell)};
    auto created = calls.host.create_window(spec, calls.spare.take());
    if (!created) {
        log_error(QString::fromUtf8(kind.build_error_prefix) + qt(created.error()));
        return created.failure();
    }
    log_info(QString::fromUtf8(kind.created_line));
    return nlohmann::ordered_json(nullptr);
}

CommandAnswer close_window(CallWindows calls, const QString& label) {
    if (WebWindow* window = calls.host.window(label)) {
        window->close();
    }
    return nlohmann::ordered_json(nullptr);
}

QCoro::Task<CommandAnswer> show_incoming_call(CallWindows calls, Shell& shell,
                                              nlohmann::json args) {
    std::string room_id, caller_name;
    std::optional<std::string> caller_sub, avatar_url;
    CommandArgs reader("show_incoming_call", args);
    reader.read("roomId", room_id);
    reader.read("callerName", caller_name);
    reader.read("callerSub", caller_sub);
    reader.read("avatarUrl", avatar_url);
    if (reader.failure()) {
        co_return *reader.failure();
    }

    log_info(QStringLiteral("show_incoming_call : %1 (%2)").arg(qt(caller_name), qt(room_id)));
    // Judged before the call window takes the focus: a user already in the main window sees the
    // call.
    const QWidget* main_window =
        shell.window(QString::fromStdString(shell.config().main_window.label));
    const bool main_window_away = main_window && !main_window->isActiveWindow();
    CommandAnswer shown = nlohmann::ordered_json(nullptr);
    if (!refocus_existing(calls, incoming_label)) {
        const IncomingCall call{room_id, caller_name, caller_sub.value_or("Appel vocal…"),
                                avatar_url.value_or("")};
        const std::string address = incoming_call_address(shell.config().crm_app_base(), call);
        const LogicalPoint position = incoming_call_position(primary_monitor_logical_size());
        log_info(qt(target_position_line(position)));
        shown = open_floating_window(
            calls, shell,
            {incoming_label, QStringLiteral("Appel entrant — Travalto"), incoming_call_size, true,
             "Build incoming-call : ", "  → fenêtre incoming-call créée et affichée"},
            address, position);
    }
    if (shown && main_window_away) {
        ask_attention_for_main_window(shell);
    }
    co_return shown;
}

QCoro::Task<CommandAnswer> show_call_mini(CallWindows calls, Shell& shell, nlohmann::json args) {
    std::string room_id, caller_name;
    std::optional<std::uint64_t> started;
    std::optional<std::string> my_name, avatar_me, avatar_peer;
    CommandArgs reader("show_call_mini", args);
    reader.read("roomId", room_id);
    reader.read("callerName", caller_name);
    reader.read("startedTsMs", started);
    reader.read("myName", my_name);
    reader.read("avatarMe", avatar_me);
    reader.read("avatarPeer", avatar_peer);
    if (reader.failure()) {
        co_return *reader.failure();
    }

    log_info(QStringLiteral("show_call_mini : %1").arg(qt(caller_name)));
    if (refocus_existing(calls, mini_label)) {
        co_return nlohmann::ordered_json(nullptr);
    }
    const OngoingCall call{room_id,
                           caller_name,
                           started ? *started : shell.clock().now_ms(),
                           my_name.value_or("Vous"),
                           avatar_me.value_or(""),
                           avatar_peer.value_or("")};
    const std::string address = call_mini_address(shell.config().crm_app_base(), call);
    const LogicalPoint position = call_mini_position(primary_monitor_logical_size());
    log_info(qt(target_position_line(position)));
    co_return open_floating_window(
        calls, shell,
        {mini_label, QStringLiteral("Appel en cours"), call_mini_size, false,
         "Build call-mini : ", "  → fenêtre call-mini créée et affichée"},
        address, position);
}

QCoro::Task<CommandAnswer> close_call_window(CallWindows calls, QString label) {
    co_return close_window(calls, label);
}

} // namespace

void add_call_commands(CommandTable& table, WebHost& host, SpareCallPage& spare) {
    const CallWindows calls{host, spare};
    table.add("show_incoming_call", [calls](Shell& shell, CommandCaller, nlohmann::json args) {
        return show_incoming_call(calls, shell, std::move(args));
    });
    table.add("close_incoming_call", [calls](Shell&, CommandCaller, nlohmann::json) {
        return close_call_window(calls, incoming_label);
    });
    table.add("show_call_mini", [calls](Shell& shell, CommandCaller, nlohmann::json args) {
        return show_call_mini(calls, shell, std::move(args));
    });
    table.add("close_call_mini", [calls](Shell&, CommandCaller, nlohmann::json) {
        return close_call_window(calls, mini_label);
    });
}

} // namespace travalto
