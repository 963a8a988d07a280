#include "platform/toast.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

namespace travalto {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// The action the service invokes when the toast itself is clicked.
const QString default_action = QStringLiteral("default");

// The toasts the session's service shows for the program: the service numbers them in its
// answer to Notify, which is never waited for.
class NotificationService : public QObject {
    Q_OBJECT
public:
    explicit NotificationService(QObject* parent)
        : QObject(parent) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                    SLOT(action_invoked(uint, QString)));
        bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                    SLOT(notification_closed(uint, uint)));
    }

    ToastId show(const Toast& toast, ToastId replaces) {
        const ToastId id = ++last_id_;
        if (pending_.contains(replaces)) {
            withdraw(replaces); // its number is not known yet: it cannot be replaced in place
        }
        QDBusMessage notify =
            QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
        const int default_timeout = -1;
        notify << QStringLiteral("Travalto") << service_ids_.value(replaces) << QString()
               << toast.title << toast.body << QStringList{default_action, QStringLiteral("Ouvrir")}
               << hints_for(toast) << default_timeout;
        const QDBusPendingCall sent = QDBusConnection::sessionBus().asyncCall(notify);
        pending_.insert(id);
        auto* watcher = new QDBusPendingCallWatcher(sent, this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, id, replaces](QDBusPendingCallWatcher* answered) {
                    answered->deleteLater();
                    const QDBusPendingReply<uint> reply = *answered;
                    pending_.remove(id);
                    forget(replaces);
                    const bool withdrawn = withdrawn_.remove(id);
                    if (reply.isError() || withdrawn) {
                        if (!reply.isError()) {
                            close(reply.value());
                        }
                        emit toast_events().closed(id);
                        return;
                    }
                    service_ids_.insert(id, reply.value());
                    toast_ids_.insert(reply.value(), id);
                });
        return id;
    }

    void withdraw(ToastId id) {
        if (const auto known = service_ids_.find(id); known != service_ids_.end()) {
            close(*known);
        } else if (pending_.contains(id)) {
            withdrawn_.insert(id); // closed once its number is known
        }
    }

private slots:
    void action_invoked(uint service_id, const QString& action) {
        if (const auto known = toast_ids_.find(service_id);
            known != toast_ids_.end() && action == default_action) {
            emit toast_events().clicked(*known);
        }
    }

    void notification_closed(uint service_id, uint) {
        if (const ToastId id = toast_ids_.value(service_id); id != 0) {
            forget(id);
            emit toast_events().closed(id);
        }
    }

private:
    static QVariantMap hints_for(const Toast& toast) {
        QVariantMap hints;
        if (toast.icon.isNull()) {
            return hints;
        }
        // image-data: width, height, row stride, alpha, bits per sample, channels, pixels.
        const QImage image = toast.icon.convertToFormat(QImage::Format_RGBA8888);
        QDBusArgument data;
        data.beginStructure();
        data << image.width() << image.height() << static_cast<int>(image.bytesPerLine()) << true
             << 8 << 4
             << QByteArray(reinterpret_cast<const char*>(image.constBits()),
                           static_cast<qsizetype>(image.sizeInBytes()));
        data.endStructure();
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(data));
        return hints;
    }

    void forget(ToastId id) {
        if (const uint service_id = service_ids_.take(id); service_id != 0) {
            toast_ids_.remove(service_id);
            if (id != 0) {
                emit toast_events().closed(id);
            }
        }
    }

    static void close(uint service_id) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface,
                                                              QStringLiteral("CloseNotification"));
        message << service_id;
        QDBusConnection::sessionBus().send(message);
    }

    ToastId last_id_ = 0;
    QHash<ToastId, uint> service_ids_;
    QHash<uint, ToastId> toast_ids_;
    QSet<ToastId> pending_;   // sent, not answered yet
    QSet<ToastId> withdrawn_; // pending ones to close once answered
};

NotificationService& notification_service() {
    static QPointer<NotificationService> instance;
    if (!instance) {
        instance = new NotificationService(QCoreApplication::instance());
    }
    return *instance;
}

} // namespace

ToastId show_toast(const Toast& toast, ToastId replaces) {
    return notification_service().show(toast, replaces);
}

void withdraw_toast(ToastId id) {
    notification_service().withdraw(id);
}

void use_tray_icon_for_toasts(QSystemTrayIcon*) {}

} // namespace travalto

#include "toast_linux.moc"
