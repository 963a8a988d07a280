#pragma once

#include "common/result.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <string>
#include <vector>

namespace travalto {

// The web origin of an address as browsers write it: scheme://host[:port],
// the port left out when it is the scheme's default. Addresses without a
// host (data:, about:blank, file:) have the opaque origin "null".
QString url_origin(const QUrl& url);

class Shell;

// The CRM server's origin from the configuration, written as url_origin() writes origins: the one
// value that addresses are compared with.
QString crm_origin(const Shell& shell);

// The top-level origins whose documents the bridge serves: the local pages' and the CRM
// server's (none when the configuration's is opaque).
QStringList bridge_origins(const Shell& shell);

// The shell's page operations: granted only to the windows listed in the
// capability (by label) and only while their top-level page is one of the
// program's own embedded pages (the local origin).
Result<void> check_page_operation(const QString& operation, const QString& window_label,
                                  const QString& page_origin,
                                  const std::vector<std::string>& capability_windows);

// The program's commands: accepted from the local pages and from the CRM
// server's pages, refused for every other top-level origin.
Result<void> check_command_origin(const QString& command, const QString& page_origin,
                                  const QString& server_origin);

} // namespace travalto
