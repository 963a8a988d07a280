#pragma once

#include <QString>

#include <functional>

namespace travalto {

// The longest name a file may have on every system the program runs on: Windows allows 255
// UTF-16 units, Linux 255 bytes (in UTF-8).
inline constexpr qsizetype longest_file_name = 255;

// A server's file name made safe to save on any system: no path, no control or
// reserved characters, no reserved Windows device name, never empty.
QString safe_download_name(const QString& suggested);

// `name`, or "name (1).ext", "name (2).ext"... : the first that `taken` refuses, each followed by
// `tail` (such as ".part"). None is longer than longest_file_name: the end of the base name gives
// way, whole characters at a time, and keeps the number, the extension and the tail, unless the
// extension leaves no room for the base, which is then cut with the rest of the name.
QString free_download_name(const QString& name, const std::function<bool(const QString&)>& taken,
                           const QString& tail = {});

} // namespace travalto
