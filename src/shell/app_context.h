#pragma once

#include "config/app_config.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <map>

namespace travalto {

// Request path ("/index.html") to content, served under the local origin.
using AssetTable = std::map<QString, QByteArray>;

// Everything fixed at build time that the shell is started with.
struct AppContext {
    AppConfig config;
    AssetTable assets;
    QImage icon; // 32 x 32 RGBA, the window and tray picture
};

} // namespace travalto
