#include "app/desktop_session.h"

#include "app/single_instance.h"
#include "logging/log.h"
#include "platform/session_end.h"
#include "shell/app_builder.h"
#include "shell/main_window.h"
#include "shell/shell.h"
#include "shell/web_window.h"

namespace travalto {

namespace {

// A later start: the main window comes forward, or opens again on the sign-in page
// when it was closed while a call window kept the program running.
void come_forward(Shell& shell) {
    log_info(QStringLiteral("Travalto déjà ouvert : fenêtre principale ramenée au premier plan"));
    if (!shell.window(QStringLiteral("main"))) {
        if (auto reopened = shell.create_window(main_window_spec(shell.config())); !reopened) {
            log_error(QStringLiteral("Impossible de rouvrir la fenêtre principale : %1")
                          .arg(QString::fromStdString(reopened.error())));
            return;
        }
    }
    reveal_main_window(shell);
}

} // namespace

void join_desktop_session(Shell& shell, InstanceClaim* claim) {
    quit_on_session_end(&shell, [&shell](const QString& reason) {
        log_info(QStringLiteral("Fin de session (%1) : fermeture de Travalto").arg(reason));
        shell.request_exit(0);
    });
    if (claim) {
        claim->serve([&shell] { come_forward(shell); });
        QObject::connect(&shell, &Shell::installer_launching, claim, &InstanceClaim::give_up);
        QObject::connect(&shell, &Shell::installer_not_launched, claim, &InstanceClaim::resume);
    }
}

} // namespace travalto
