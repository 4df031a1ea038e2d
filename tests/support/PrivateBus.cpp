#include "tests/support/PrivateBus.h"

#include <cstdlib>
#include <stdexcept>

namespace testsupport {

PrivateBus::PrivateBus(const std::string& folder) : address_("unix:path=" + folder + "/bus") {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  // Programs the bus activates are its children and stay in its process
  // group, so killing the group ends them too.
  daemon_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nosyslog", "--address=" + address_,
                               "--print-address=1"},
      true);
  // The address is printed once the bus listens.
  if (!daemon_->ReadLine()) throw std::runtime_error("dbus-daemon did not start");
}

}  // namespace testsupport
