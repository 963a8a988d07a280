#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

namespace travalto {

// Puts the verified installer at `path`, executable. The bytes go to a
// temporary file beside it that replaces `path` only once it is complete, so
// a failed write never leaves a partial installer under the staged name and
// an earlier file stays intact. Blocking: run it off the main thread.
Result<void> write_installer(const QString& path, const QByteArray& bytes);

} // namespace travalto
