#include "shell/web_notifications.h"

#include "core/main_window.h"
#include "shell/access.h"

#include <QWebEngineNotification>
#include <QWebEngineProfile>

namespace travalto {

WebNotifications::WebNotifications(Shell& shell, QWebEngineProfile& profile, QObject* parent)
    : QObject(parent)
    , shell_(shell)
    , server_origin_(crm_origin(shell)) {
    profile.setNotificationPresenter([this](std::unique_ptr<QWebEngineNotification> notification) {
        present(std::move(notification));
    });
    connect(&toast_events(), &ToastEvents::clicked, this, &WebNotifications::clicked);
    connect(&toast_events(), &ToastEvents::closed, this, &WebNotifications::closed);
}

WebNotifications::~WebNotifications() = default;

void WebNotifications::present(std::unique_ptr<QWebEngineNotification> notification) {
    if (server_origin_ == QLatin1String("null") ||
        url_origin(notification->origin()) != server_origin_) {
        return;
    }
    ToastId replaces = 0;
    for (auto shown = shown_.begin(); shown != shown_.end(); ++shown) {
        if (notification->matches(shown->second.get())) {
            replaces = shown->first;
            shown_.erase(shown);
            break;
        }
    }
    const ToastId id = show_toast(
        {notification->title(), notification->message(), notification->icon()}, replaces);
    connect(notification.get(), &QWebEngineNotification::closed, this, [this, id] {
        shown_.erase(id);
        withdraw_toast(id);
    });
    notification->show();
    shown_.emplace(id, std::move(notification));
    ask_attention_for_main_window(shell_);
}

void WebNotifications::clicked(ToastId id) {
    if (const auto shown = shown_.find(id); shown != shown_.end()) {
        shown->second->click();
    }
}

void WebNotifications::closed(ToastId id) {
    if (const auto shown = shown_.find(id); shown != shown_.end()) {
        std::unique_ptr<QWebEngineNotification> gone = std::move(shown->second);
        shown_.erase(shown);
        gone->close();
    }
}

} // namespace travalto
