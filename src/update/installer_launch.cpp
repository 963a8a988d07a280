#include "update/installer_launch.h"

#include "core/shell.h"

namespace travalto {

InstallerLaunch& installer_launch(Shell& shell) {
    auto launch = shell.state<InstallerLaunch>();
    if (!launch) {
        launch = std::make_shared<InstallerLaunch>();
        shell.manage(launch);
    }
    return *launch;
}

} // namespace travalto
