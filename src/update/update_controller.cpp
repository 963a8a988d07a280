#include "update/update_controller.h"

#include "core/clock.h"
#include "core/shell.h"
#include "logging/log.h"
#include "platform/installer_start.h"
#include "update/fetch_update_info.h"

#include <QDir>
#include <QPointer>

#include <optional>

namespace travalto {
namespace {

constexpr auto exit_delay = std::chrono::milliseconds(200);

QString native_path(const std::filesystem::path& path) {
    return QDir::toNativeSeparators(QString::fromStdU16String(path.u16string()));
}

} // namespace

// Tasks and futures are named before they are awaited: GCC 12 destroys the temporaries of a
// co_await expression twice.

QCoro::Task<Result<StagingOutcome>> UpdateController::stage(Shell& shell, StagingCaller caller) {
    ++stagings_under_way_;
    auto fetching = fetch_installer(shell, caller);
    auto fetched = co_await fetching;
    --stagings_under_way_;
    if (!fetched) {
        co_return fetched.failure();
    }
    if (!fetched->has_value()) {
        co_return StagingOutcome();
    }
    staged_ = std::move(**fetched);
    // A copy: QCoro moves from an lvalue co_returned as a task of another type.
    co_return StagingOutcome(staged_.installer_version);
}

QCoro::Task<> UpdateController::boot_critical_check(Shell& shell) {
    // The rounds go on for the program's life; whoever frees the controller while the clock still
    // runs (a host that makes one per session) ends them at their next wake-up.
    const QPointer<UpdateController> self(this);
    for (bool first = true;; first = false) {
        auto waiting = shell.clock().sleep_for(
            first ? boot_check_delay : std::chrono::milliseconds(critical_check_interval));
        if (!co_await waiting || !self) {
            co_return;
        }
        auto checking = check_for_critical_release(shell, first);
        co_await checking;
        if (!self) {
            co_return;
        }
    }
}

QCoro::Task<> UpdateController::check_for_critical_release(Shell& shell, bool first) {
    if (staged_.installer_path || (!first && stagings_under_way_ > 0)) {
        co_return;
    }

    auto asking = fetch_update_info(shell.config(), shell.network());
    auto info = co_await asking;
    if (!info) {
        log_warn(
            QStringLiteral("Boot check info failed: %1").arg(QString::fromStdString(info.error())));
        co_return;
    }
    if (!(info->available && info->critical)) {
        log_info(QStringLiteral("Pas de maj critical en attente — pas de download silencieux"));
        co_return;
    }
    const QString announced =
        info->new_version ? QString::fromStdString(*info->new_version) : QStringLiteral("?");
    log_info(QStringLiteral("⚠ Mise à jour CRITICAL détectée : v%1 — téléchargement silencieux")
                 .arg(announced));

    auto staging = stage(shell, StagingCaller::BootCriticalCheck);
    auto staged = co_await staging;
    if (!staged) {
        log_warn(QStringLiteral("Boot critical check failed: %1")
                     .arg(QString::fromStdString(staged.error())));
        co_return;
    }
    if (staged->has_value()) {
        emit restart_offered(**staged);
    }
}

QCoro::Task<> UpdateController::check_manually(Shell& shell) {
    if (const auto version = staged_.installer_version) {
        emit already_staged(*version);
        co_return;
    }
    auto staging = stage(shell, StagingCaller::ManualCheck);
    auto staged = co_await staging;
    if (!staged) {
        co_return;
    }
    if (!staged->has_value()) {
        emit up_to_date(shell.config().version);
        co_return;
    }
    emit restart_offered(**staged);
}

QCoro::Task<> UpdateController::apply(Shell& shell) {
    if (launched_) {
        co_return;
    }
    if (!staged_.installer_path) {
        log_warn(QStringLiteral("Apply update appelé mais aucune update en attente"));
        co_return;
    }
    const QString path = native_path(*staged_.installer_path);
    log_info(QStringLiteral("Lancement de l'installeur silencieux : %1").arg(path));

    emit launching();
    if (const std::optional<QString> error = start_silent_installer(path)) {
        emit not_launched(*error);
        log_error(QStringLiteral("Impossible de lancer l'installeur : %1").arg(*error));
        co_return;
    }
    launched_ = true;
    log_info(QStringLiteral("Installeur lancé, sortie de l'app"));
    auto pausing = shell.clock().sleep_for(exit_delay);
    if (co_await pausing) {
        shell.request_exit(0);
    }
}

} // namespace travalto
