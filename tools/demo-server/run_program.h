#pragma once

#include "common/result.h"

#include <string>
#include <vector>

namespace travalto {

// Runs a program found on PATH with stdin from /dev/null and waits for it.
// Fails with the program's combined output when it exits with a non-zero status.
Result<void> run_program(const std::vector<std::string>& argv);

} // namespace travalto
