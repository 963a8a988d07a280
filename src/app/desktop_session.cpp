#include "app/desktop_session.h"

#include "app/single_instance.h"
#include "core/main_window.h"
#include "core/shell.h"
#include "logging/log.h"
#include "platform/session_end.h"
#include "update/update_controller.h"

namespace travalto {

namespace {

// A later start: the main window comes forward, or opens again on the sign-in page
// when it was closed while a call window kept the program running.
void come_forward(Shell& shell) {
    log_info(QStringLiteral("Travalto déjà ouvert : fenêtre principale ramenée au premier plan"));
    auto main = shell.open_main_window();
    if (!main) {
        log_error(QStringLiteral("Impossible de rouvrir la fenêtre principale : %1")
                      .arg(QString::fromStdString(main.error())));
        return;
    }
    reveal_window(**main);
}

} // namespace

void join_desktop_session(Shell& shell, InstanceClaim* claim, UpdateController& updates) {
    quit_on_session_end(&shell, [&shell](const QString& reason) {
        log_info(QStringLiteral("Fin de session (%1) : fermeture de Travalto").arg(reason));
        shell.request_exit(0);
    });
    if (claim) {
        claim->serve([&shell] { come_forward(shell); });
        QObject::connect(&updates, &UpdateController::launching, claim, &InstanceClaim::give_up);
        QObject::connect(&updates, &UpdateController::not_launched, claim, &InstanceClaim::resume);
    }
}

} // namespace travalto
