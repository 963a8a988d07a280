#pragma once

namespace travalto {
void run_operation();
} // namespace travalto
