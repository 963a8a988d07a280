#pragma once

#include <QString>

class QWebEnginePage;

namespace travalto {

// Chromium's --use-fake-ui-for-media-stream would grant camera and microphone to every origin
// without asking the page: it is kept out of the engine's switches (engine_switches.h), and the
// shell grants capture itself:
// camera and microphone are granted without a prompt to the CRM server's
// origin, when the page shown is the server's too; every other origin and
// every other feature request is denied.
// `server_origin`: as crm_origin() writes it.
void apply_media_policy(QWebEnginePage& page, const QString& server_origin);

} // namespace travalto
