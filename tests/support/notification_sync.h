#pragma once

namespace travalto::test {

// Returns once the session's notification service has handled every toast this process
// sent before: a call behind them on the same bus connection, which the bus and the
// service answer in order. False: no service answered.
bool notification_service_sync();

} // namespace travalto::test
