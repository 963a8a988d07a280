#pragma once

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace travalto {

// Makes the HTTP client of one exchange with the update servers. The program
// uses a plain client; tests may hand one that reaches a server double.
using NetworkAccess = std::function<std::unique_ptr<QNetworkAccessManager>()>;

NetworkAccess plain_network_access();

} // namespace travalto
