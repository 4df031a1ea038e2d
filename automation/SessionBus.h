#pragma once
// A connection to the session bus that the environment names now
// (DBUS_SESSION_BUS_ADDRESS), one per purpose and bus. The toolkit's default
// session connection keeps the first bus of the process for good; this one
// follows the bus asked for: a bus that went away (a restarted session bus),
// or another one named since, is connected anew at the next call.
#include <QDBusConnection>
#include <QString>

namespace platform {

QDBusConnection SessionBusNow(const QString& purpose);

}  // namespace platform
