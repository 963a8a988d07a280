#pragma once

#include <QString>

#include <array>

namespace travalto::bench {

// A call window as the CRM asks for it (command and arguments) and as a page of the server
// double shows it (address and size), for the peer's window.open().
struct CallWindow {
    QString label;
    QString show;
    QString close;
    QString args; // a JavaScript object literal; {origin} stands for the server's origin
    QString path;
    QString query; // also {now}: the time in ms since the epoch
    int width;
    int height;
};

inline const std::array<CallWindow, 2>& call_windows() {
    static const std::array<CallWindow, 2> windows{
        CallWindow{
            QStringLiteral("incoming-call"), QStringLiteral("show_incoming_call"),
            QStringLiteral("close_incoming_call"),
            QStringLiteral("{roomId: 'salle-42', callerName: 'Zoé Martin', callerSub: "
                           "'Appel vocal — Chantier Lyon', avatarUrl: "
                           "'{origin}/travalto/avatar.svg?initiales=ZM&taille=64'}"),
            QStringLiteral("/travalto/floating-incoming.html"),
            QStringLiteral("room=salle-42&name=Zo%C3%A9%20Martin&sub=Appel%20vocal%20%E2%80%94%20"
                           "Chantier%20Lyon&avatar={origin}/travalto/avatar.svg%3F"
                           "initiales%3DZM%26taille%3D64"),
            320, 440},
        CallWindow{
            QStringLiteral("call-mini"), QStringLiteral("show_call_mini"),
            QStringLiteral("close_call_mini"),
            QStringLiteral("{roomId: 'salle-42', callerName: 'Zoé Martin', startedTsMs: "
                           "Date.now(), myName: 'Camille Durand', avatarMe: "
                           "'{origin}/travalto/avatar.svg?initiales=CD', avatarPeer: "
                           "'{origin}/travalto/avatar.svg?initiales=ZM'}"),
            QStringLiteral("/travalto/floating-call.html"),
            QStringLiteral("room=salle-42&name=Zo%C3%A9%20Martin&started={now}&me=Camille%20Durand&"
                           "avMe={origin}/travalto/avatar.svg%3Finitiales%3DCD&avPeer="
                           "{origin}/travalto/avatar.svg%3Finitiales%3DZM"),
            330, 200}};
    return windows;
}

} // namespace travalto::bench
