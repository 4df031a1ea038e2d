/*
 * Takes the single-instance guard, reads the start switches, rewrites or removes the activation
 * file and moves into the station folder; Start returns true only when no other copy runs and the
 * start is neither register nor unregister.
 */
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
  // The guard is taken before the switches are read, so a second copy ends even on a register or
  // unregister start.
  guard_.emplace(cls_.lockName);
  if (guard_->AnotherRuns()) {
    const LockFile& held = guard_->HeldLock();
    const std::string who = held.Holder() > 0 ? "process " + std::to_string(held.Holder()) : std::string("it");
    std::fprintf(stderr, "%s: a copy already runs (%s holds %s); this one ends\n", argv[0], who.c_str(),
                 held.Path().c_str());
    return false;
  }
  for (const LockFile* lock : guard_->Unusable())
    std::fprintf(stderr, "%s: cannot lock %s: %s; running without that single-instance guard\n", argv[0],
                 lock->Path().c_str(), std::strerror(lock->Error()));

  mode_ = ParseStartMode(argc, argv);
  const std::string busName = cls_.BusName();
  if (mode_ == StartMode::Unregister) {
    RemoveActivationFile(busName);
    return false;
  }
  // Written on every start except unregister; its result matters only to a register start.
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
