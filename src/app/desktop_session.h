#pragma once

namespace travalto {

class InstanceClaim;
class Shell;

// Ties the running program to the user's desktop session: later starts bring this
// instance forward, and the end of the session quits as the tray's quit item does.
void join_desktop_session(Shell& shell, InstanceClaim* claim);

} // namespace travalto
