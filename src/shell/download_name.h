#pragma once

#include <QString>

#include <functional>

namespace travalto {

// A server's file name made safe to save on any system: no path, no control or
// reserved characters, no reserved Windows device name, never empty.
QString safe_download_name(const QString& suggested);

// `name`, or "name (1).ext", "name (2).ext"... : the first that `taken` refuses.
QString free_download_name(const QString& name, const std::function<bool(const QString&)>& taken);

} // namespace travalto
