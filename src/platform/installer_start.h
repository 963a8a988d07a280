#pragma once

#include <QString>

#include <optional>

namespace travalto {

// Starts a per-user installer with "/S", detached and without a console, and does not wait for
// it. Fails with the system's own text.
std::optional<QString> start_silent_installer(const QString& path);

} // namespace travalto
