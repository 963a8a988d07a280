#pragma once

#include <QString>

class QWebEnginePage;

namespace travalto {

// What a page may use without a prompt, decided by origin: the microphone and the camera for
// the CRM in its own pages (its calls), notifications for the CRM origin (granted before it
// asks, so that Notification.permission reads "granted"); every other origin and every other
// feature request is refused, frames of other origins included. Chromium's
// --use-fake-ui-for-media-stream would grant capture to every origin without asking the page:
// it is kept out of the engine's switches (engine_switches.h).
// `server_origin`: as crm_origin() writes it.
void apply_permission_policy(QWebEnginePage& page, const QString& server_origin);

} // namespace travalto
