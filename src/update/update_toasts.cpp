#include "update/update_toasts.h"

#include "platform/toast.h"
#include "update/update_controller.h"

namespace travalto {

void notify_update_ready(const std::string& version) {
    show_toast(QStringLiteral("Travalto · mise à jour prête"),
               QStringLiteral("La v%1 est téléchargée. Clic droit sur l'icône Travalto dans la "
                              "barre des tâches → « Redémarrer pour appliquer ».")
                   .arg(QString::fromStdString(version)));
}

void notify_update_already_staged(const std::string& version) {
    show_toast(QStringLiteral("Travalto · mise à jour déjà prête"),
               QStringLiteral("La v%1 a déjà été téléchargée. Cliquez sur l'icône Travalto dans "
                              "la barre des tâches pour l'appliquer.")
                   .arg(QString::fromStdString(version)));
}

void notify_up_to_date(const std::string& current_version) {
    show_toast(QStringLiteral("Travalto · à jour"),
               QStringLiteral("Vous utilisez la dernière version (v%1).")
                   .arg(QString::fromStdString(current_version)));
}

void show_update_toasts(UpdateController& updates) {
    QObject::connect(&updates, &UpdateController::restart_offered, &updates, &notify_update_ready);
    QObject::connect(&updates, &UpdateController::already_staged, &updates,
                     &notify_update_already_staged);
    QObject::connect(&updates, &UpdateController::up_to_date, &updates, &notify_up_to_date);
}

} // namespace travalto
