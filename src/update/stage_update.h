#pragma once

#include "common/result.h"
#include "update/pending_update.h"

#include <QCoro/QCoroTask>
#include <QString>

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

// Checks the signed-update channel, downloads and verifies the newer release and writes it to
// the temporary directory; yields the installer written, or nothing when the channel offers no
// newer release. On failure any earlier file stays as it was. The update controller records
// what it yields.
QCoro::Task<Result<std::optional<PendingUpdate>>> fetch_installer(Shell& shell,
                                                                  StagingCaller caller);

// <temporary directory>/Travalto_Update_v{version}.exe
Result<QString> installer_path_for(const std::string& version);

// Removes the partial installers that an earlier run, ended in the middle of a download
// (killed, or the machine stopped), left in the temporary directory. Called once at start,
// before any staging of this run: one instance runs per user, so none is in progress.
void remove_unfinished_installers();

} // namespace travalto
