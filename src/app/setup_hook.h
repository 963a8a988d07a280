#pragma once

#include "common/result.h"
#include "core/app_builder.h"
#include "tray/tray_registry.h"

#include <QMetaObject>

namespace travalto {

class Shell;
class UpdateController;

// Runs once on the main thread when the event loop starts, after the main window exists: the
// tray, which it owns and which with the toasts follows `updates`, then the boot-time update
// check.
class DesktopSetup final : public SetupHook {
public:
    explicit DesktopSetup(UpdateController& updates);
    ~DesktopSetup() override;

    Result<void> run(Shell& shell) override;

private:
    UpdateController& updates_;
    TrayRegistry tray_;
    QMetaObject::Connection tray_follows_updates_;
};

} // namespace travalto
