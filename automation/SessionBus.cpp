#include "automation/SessionBus.h"

namespace platform {

QDBusConnection SessionBusNow(const QString& purpose) {
  const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  const QString name = purpose + ' ' + address;
  QDBusConnection bus(name);
  if (bus.isConnected()) return bus;
  // A connection of that name whose bus has gone is let go of first.
  QDBusConnection::disconnectFromBus(name);
  return address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)
                           : QDBusConnection::connectToBus(address, name);
}

}  // namespace platform
