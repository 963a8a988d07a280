#pragma once

#include "core/app_context.h"

#include <QWebEngineUrlSchemeHandler>

namespace travalto {

inline constexpr const char* asset_scheme = "travalto";
inline constexpr const char* asset_host = "app";

// Must run before the application object exists.
void register_asset_scheme();

// Serves the embedded assets and the shell's own pages (shell/outage_page.h); every other path
// is not found. Only the program reads them: a navigation it starts itself (which has no
// initiator) and the program's own pages. A request of any other page, a CRM page's request or
// one it is redirected to included, is refused.
class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    AssetSchemeHandler(AssetTable assets, QObject* parent)
        : QWebEngineUrlSchemeHandler(parent)
        , assets_(std::move(assets)) {}

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    AssetTable assets_;
};

} // namespace travalto
