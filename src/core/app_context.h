#pragma once

#include "config/app_config.h"
#include "core/clock.h"
#include "core/network_access.h"

#include <QByteArray>
#include <QImage>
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
    QImage icon; // 32 x 32 RGBA, the window and tray picture
    // Time and the update servers' client; empty: the system's clock, a plain client.
    std::shared_ptr<Clock> clock;
    NetworkAccess network;
};

} // namespace travalto
