#include "platform/ServerProgram.h"

#include <cstdio>
#include <cstring>

#include "platform/Registration.h"

namespace platform {

bool ServerProgram::Start(int argc, const char* const argv[]) {
  guard_.emplace(cls_.lockName);
  if (guard_->AnotherRuns()) return false;
  if (guard_->Error() != 0)
    std::fprintf(stderr, "%s: cannot lock %s: %s; running without the single-instance guard\n",
                 argv[0], SingleInstanceLockPath(cls_.lockName).c_str(), std::strerror(guard_->Error()));

  mode_ = ParseStartMode(argc, argv);
  const std::string busName = cls_.BusName();
  if (mode_ == StartMode::Unregister) {
    RemoveActivationFile(busName);
    return false;
  }
  const int err = WriteActivationFile(busName, OwnProgramPath());
  if (mode_ != StartMode::Register) return true;
  if (err != 0) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], ActivationFilePath(busName).c_str(),
                 std::strerror(err));
    exitCode_ = 1;
  }
  return false;
}

}  // namespace platform
