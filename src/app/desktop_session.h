#pragma once

namespace travalto {

class InstanceClaim;
class Shell;
class UpdateController;

// Ties the running program to the user's desktop session: later starts bring this
// instance forward, except while an installer launched by `updates` takes its place, and the
// end of the session quits as the tray's quit item does.
void join_desktop_session(Shell& shell, InstanceClaim* claim, UpdateController& updates);

} // namespace travalto
