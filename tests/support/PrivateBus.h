#pragma once
// A session bus of a test's own: a dbus-daemon listening on a socket in the
// given folder. DBUS_SESSION_BUS_ADDRESS points to it for this process and
// every program it starts. The bus finds activation files in
// $XDG_DATA_HOME/dbus-1/services as set when it starts (TestEnv sets it per
// test), so tests running side by side never meet on a bus name. The
// destructor ends the bus together with every program it activated.
#include <memory>
#include <string>

#include "tests/support/ChildProcess.h"

namespace testsupport {

class PrivateBus {
 public:
  explicit PrivateBus(const std::string& folder);

  const std::string& Address() const { return address_; }
  // The bus daemon, for a test that stops or ends it.
  pid_t DaemonPid() const { return daemon_->Pid(); }

 private:
  std::string address_;
  std::unique_ptr<ChildProcess> daemon_;
};

}  // namespace testsupport
