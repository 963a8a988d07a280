#pragma once

#include <QString>

namespace travalto {

// Tells the user why this start of the program ends, before its application exists: `message`
// in a warning box of its own, shown by an application made only for it, until the user
// dismisses it. A Windows program has no console, so standard error alone would say nothing.
void show_start_refusal(int& argc, char** argv, const QString& message);

} // namespace travalto
