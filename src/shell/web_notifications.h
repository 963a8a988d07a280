#pragma once

#include "platform/toast.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QWebEngineNotification;
class QWebEngineProfile;

namespace travalto {

class Shell;

// The web notifications of the CRM origin as the program's toasts: title, body and icon as the
// page gives them; a notification with the tag of one still shown takes its place; close() in
// the page withdraws it. A click on the toast fires the notification's click event in the page
// (the main window comes forward as for any toast). The main window asks for attention when it
// is not the active window. Other origins' notifications show nothing.
class WebNotifications : public QObject {
    Q_OBJECT
public:
    WebNotifications(Shell& shell, QWebEngineProfile& profile, QObject* parent);
    ~WebNotifications() override;

private:
    void present(std::unique_ptr<QWebEngineNotification> notification);
    void clicked(ToastId id);
    void closed(ToastId id);

    Shell& shell_;
    QString server_origin_;
    std::map<ToastId, std::unique_ptr<QWebEngineNotification>> shown_;
};

} // namespace travalto
