#pragma once

#include "common/result.h"
#include "core/network_access.h"
#include "update/update_info.h"

#include <QCoro/QCoroTask>

namespace travalto {

struct AppConfig;

// Asks the update information endpoint about this build's version. The
// request carries the fixed target and architecture of the Windows product.
QCoro::Task<Result<UpdateInfo>> fetch_update_info(const AppConfig& config, NetworkAccess network);

} // namespace travalto
