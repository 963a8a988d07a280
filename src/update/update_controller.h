#pragma once

#include "common/result.h"
#include "update/pending_update.h"
#include "update/stage_update.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <string>

namespace travalto {

class Shell;

inline constexpr std::chrono::milliseconds boot_check_delay{4000};
// Between two silent checks for a critical release while the program runs: a program left open
// for weeks still gets a critical release within this time of its publication.
inline constexpr std::chrono::hours critical_check_interval{6};

// The program's one owner of the update flow: the staged installer and its launch. Its flows
// are coroutines on the main thread that act on the shell they are given; what changes is
// announced by its signals, which the tray, the toasts and the single instance follow. The
// composition root makes it before the application and frees it after, so a flow still
// suspended as the program ends never outlives it.
class UpdateController : public QObject {
    Q_OBJECT
public:
    UpdateController() = default;

    // Empty until a staging succeeds; then the latest one's.
    const PendingUpdate& staged_release() const { return staged_; }

    // Four seconds after its start (by the shell's clock): when nothing is staged yet and the
    // information endpoint announces an available, critical release, stages it silently and
    // offers the restart, logging its failures. Then the same check again every
    // critical_check_interval, skipped while a release is staged or a staging is under way. Ends
    // when the clock goes away or the controller does.
    QCoro::Task<> boot_critical_check(Shell& shell);

    // The tray's "check for updates": reminds of an installer already staged, says the program
    // is up to date, or stages the newest release and offers the restart. Failures end it
    // silently.
    QCoro::Task<> check_manually(Shell& shell);

    // Downloads and verifies the newer release the signed-update channel offers, writes it to
    // the temporary directory and makes it the staged release; announces nothing. On failure
    // the staged release and any earlier file stay as they were.
    QCoro::Task<Result<StagingOutcome>> stage(Shell& shell, StagingCaller caller);

    // Starts the staged installer in silent mode ("/S"), detached, then asks the application to
    // exit with code 0 after 200 ms, a wait on the shell's clock. When nothing is staged or
    // the installer cannot be started it logs why and the program keeps running; once an
    // installer has started, a further call does nothing.
    QCoro::Task<> apply(Shell& shell);

signals:
    // A check has staged `version` and offers the restart into it.
    void restart_offered(const std::string& version);
    // The manual check found `version` staged already and asked nothing.
    void already_staged(const std::string& version);
    // The manual check found nothing newer than the running version.
    void up_to_date(const std::string& running_version);
    // An installer is about to replace the program, which is on its way out.
    void launching();
    // The installer that launching() announced could not start, for the system's reason
    // `error`: the program stays.
    void not_launched(const QString& error);

private:
    // One silent check; `first` is the boot-time one, which a staging under way does not stop.
    QCoro::Task<> check_for_critical_release(Shell& shell, bool first);

    PendingUpdate staged_;
    int stagings_under_way_ = 0;
    bool launched_ = false;
};

} // namespace travalto
