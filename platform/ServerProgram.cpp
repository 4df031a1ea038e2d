#include "platform/ServerProgram.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Paths.h"
#include "platform/Registration.h"

namespace platform {

bool ServerProgram::Start(int argc, const char* const argv[]) {
  guard_.emplace(cls_.lockName);
  if (guard_->AnotherRuns()) {
    std::fprintf(stderr, "%s: a copy already runs (it holds %s); this one ends\n", argv[0],
                 SingleInstanceLockPath(cls_.lockName).c_str());
    return false;
  }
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
  if (mode_ != StartMode::Register) {
    const std::string root = QenRoot();
    if (!ForceDirectories(root) || ::chdir(root.c_str()) != 0)
      std::fprintf(stderr, "%s: cannot work in %s: %s\n", argv[0], root.c_str(), std::strerror(errno));
    return true;
  }
  if (err != 0) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], ActivationFilePath(busName).c_str(),
                 std::strerror(err));
    exitCode_ = 1;
  }
  return false;
}

}  // namespace platform
