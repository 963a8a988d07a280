#pragma once

#include <QString>

class QWebEnginePage;

namespace travalto {

// Chromium's --use-fake-ui-for-media-stream grants camera and microphone to
// every origin without asking the page: requests never reach the shell. It is
// taken out of the web engine's switches (call before the first web profile
// exists) and the shell grants capture itself, see apply_media_policy.
void withhold_media_prompt_bypass();

// Camera and microphone are granted without a prompt to the CRM server's
// origin, when the page shown is the server's too; every other origin and
// every other feature request is denied.
void apply_media_policy(QWebEnginePage& page, const QString& server_origin);

} // namespace travalto
