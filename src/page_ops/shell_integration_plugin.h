#pragma once

#include "core/plugin.h"

namespace travalto {

// opener.open: an address or a file opened with the system's default handler;
// and, in every page, a click on a link with target "_blank" to an http,
// https, mailto or tel address goes through opener.open instead of the
// webview's own navigation.
class ShellIntegrationPlugin : public Plugin {
public:
    const char* name() const override { return "shell"; }
    Result<void> initialize(Shell& shell) override;
};

} // namespace travalto
