/*
 * Supplies the default client factory, which makes a new manager per call.
 */
#include "core/network_access.h"

#include <QNetworkAccessManager>

namespace travalto {

NetworkAccess plain_network_access() {
    return [] { return std::make_unique<QNetworkAccessManager>(); };
}

} // namespace travalto
