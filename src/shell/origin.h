#pragma once

#include <QString>
#include <QUrl>

namespace travalto {

// The web origin of an address as browsers write it: scheme://host[:port],
// the port left out when it is the scheme's default. Addresses without a
// host (data:, about:blank, file:) have the opaque origin "null".
QString url_origin(const QUrl& url);

} // namespace travalto
