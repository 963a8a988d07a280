#include "platform/web_mark.h"

namespace travalto {

// Linux has no zone that the system or the programs opening a file consult: nothing to write.
Result<void> mark_as_downloaded(const QString&, const QUrl&, const QUrl&) {
    return {};
}

} // namespace travalto
