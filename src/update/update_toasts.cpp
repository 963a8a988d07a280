#include "update/update_toasts.h"

#include "platform/toast.h"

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

} // namespace travalto
