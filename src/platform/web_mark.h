#pragma once

#include "common/result.h"

#include <QString>
#include <QUrl>

namespace travalto {

// Marks a downloaded file as come from the Internet, as a browser does, so that the system and
// the programs that open it treat it with care. On Windows it is the "Mark of the Web": the
// stream `<path>:Zone.Identifier` that SmartScreen and Office's Protected View read, which on
// NTFS stays with the file when it is renamed. `from`: the download's address; `referrer`: the
// address of the page that asked for it.
Result<void> mark_as_downloaded(const QString& path, const QUrl& from, const QUrl& referrer);

} // namespace travalto
