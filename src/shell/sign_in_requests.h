#pragma once

#include <QString>

class QWebEnginePage;

namespace travalto {

// Answers what stands between a page and its server: a user name and password for HTTP
// authentication of the CRM's origin or for an authenticating proxy, and a client certificate
// for the CRM's server, each asked of the user in a dialog. Other origins asking for either are
// refused without a word: a page may not make the program ask for credentials it does not need.
// `server`: the CRM's origin as crm_origin() writes it.
void answer_sign_in_requests(QWebEnginePage& page, const QString& server);

} // namespace travalto
