#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace travalto {

// Starts <program> with <arguments> so that it outlives this process, which does not wait for it.
// Fails with the system's own text.
std::optional<QString> start_detached(const QString& program, const QStringList& arguments);

} // namespace travalto
