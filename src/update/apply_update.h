#pragma once

#include <QCoro/QCoroTask>

namespace travalto {

class Shell;

// Starts the staged installer in silent mode ("/S"), detached, then asks the
// application to exit with code 0 after 200 ms. When nothing is staged or the
// installer cannot be started it logs why and the program keeps running.
// The pause is a wait on the shell's clock: the UI thread is never blocked.
QCoro::Task<> apply_update(Shell& shell);

} // namespace travalto
