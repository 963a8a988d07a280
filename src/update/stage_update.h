#pragma once

#include "common/result.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace travalto {

class Shell;

// Who stages an installer; it only chooses the log lines.
enum class StagingCaller {
    BootCriticalCheck,
    ManualCheck,
    DownloadAndInstall,
};

// The staged release's version, or nothing when the channel offers no newer release.
using StagingOutcome = std::optional<std::string>;

// Checks the signed-update channel, downloads and verifies the newer release,
// writes it to the temporary directory and records it in the shared
// PendingUpdate. On failure the record and any earlier file stay as they were.
QCoro::Task<Result<StagingOutcome>> stage_update(Shell& shell, StagingCaller caller);

// <temporary directory>/Travalto_Update_v{version}.exe
Result<QString> installer_path_for(const std::string& version);

// Removes the partial installers that an earlier run, ended in the middle of a download
// (killed, or the machine stopped), left in the temporary directory. Called once at start,
// before any staging of this run: one instance runs per user, so none is in progress.
void remove_unfinished_installers();

} // namespace travalto
