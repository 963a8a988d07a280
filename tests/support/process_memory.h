#pragma once

#include <QtGlobal>

namespace travalto::test {

// This process's resident memory in KiB (VmRSS); -1 when it cannot be read.
qint64 resident_kib();

} // namespace travalto::test
