#pragma once

#include <QString>

namespace travalto {

// Where the one instance of the user's session is claimed: a lock file and the name of
// the local channel on which that instance takes hand-overs. Both are per user.
struct InstancePlace {
    QString lock_file;
    QString channel;
};

InstancePlace instance_place(const QString& identifier);

} // namespace travalto
