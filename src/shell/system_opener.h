#pragma once

#include "common/result.h"

#include <QUrl>

namespace travalto {

// True for the addresses that the system's handlers may be given: http and https (the user's
// browser), mailto and tel (the mail and phone programs).
bool system_may_open(const QUrl& url);

// The one way from the program to the system's handlers. Any other scheme (files, network
// shares, the system's own settings, search or troubleshooters, unknown ones) is refused and
// logged, whoever asks.
Result<void> open_with_system(const QUrl& url);

} // namespace travalto
