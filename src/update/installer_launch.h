#pragma once

#include <QObject>

namespace travalto {

class Shell;

// The launch of a staged installer, as the rest of the program follows it. Held as the shell's
// state (`installer_launch`).
class InstallerLaunch : public QObject {
    Q_OBJECT
public:
    // Set once an installer runs: the program is on its way out, and a second choice of the
    // apply item in the last 200 ms must not start a second installer.
    bool launched = false;

signals:
    // An installer is about to replace the program, which is on its way out; if it cannot
    // start, the program stays.
    void launching();
    void not_launched();
};

// The shell's record, made on first use.
InstallerLaunch& installer_launch(Shell& shell);

} // namespace travalto
