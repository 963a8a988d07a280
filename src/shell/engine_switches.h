#pragma once

#include <QString>
#include <QStringList>

#include <string>

namespace travalto {

// The web engine's command-line switches. Qt WebEngine reads them from QTWEBENGINE_CHROMIUM_FLAGS
// (and then ignores those of the program's own command line).
struct EngineSwitches {
    QString flags;       // the whole value for QTWEBENGINE_CHROMIUM_FLAGS
    QStringList refused; // inherited switches left out, as they were written
};

// The configuration's switches, without the media prompt bypass (the shell grants capture itself,
// see apply_permission_policy), come last so that they win over an inherited switch of the same
// name. Inherited switches are kept, except those that grant capture, weaken web security or open
// the engine to remote control, in any spelling the engine accepts ("-", "--" or "/" prefix, any
// letter case, with or without a value, quoted or not).
EngineSwitches engine_switches(const QString& configured, const QString& inherited);

// Sets QTWEBENGINE_CHROMIUM_FLAGS from the configuration and the inherited value; call before the
// first web profile exists. Returns the inherited switches that were left out.
QStringList install_engine_switches(const std::string& configured);

// "Option Chromium héritée ignorée : <switch>" for each refused switch, at warn.
void log_refused_engine_switches(const QStringList& refused);

} // namespace travalto
