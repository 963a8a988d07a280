#pragma once

#include "config/app_config.h"
#include "core/clock.h"
#include "core/network_access.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>

namespace travalto {

// Request path ("/index.html") to content, served under the local origin.
using AssetTable = std::map<QString, QByteArray>;

// Everything fixed at build time that the shell is started with.
struct AppContext {
    AppConfig config;
    AssetTable assets;
    // The window and tray picture, a 32 x 32 PNG. It is decoded on the main thread: the context
    // is built on a short-lived thread, which must not run Qt code that keeps thread-local state.
    QByteArray icon_png;
    // Time and the update servers' client; empty: the system's clock, a plain client.
    std::shared_ptr<Clock> clock;
    NetworkAccess network;
};

} // namespace travalto
