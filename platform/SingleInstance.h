#pragma once
// One running copy per user session: an exclusive lock on "<name>.lock" in
// $XDG_RUNTIME_DIR, the session's own folder. Without it (a console or
// service login that sets none) the lock is "/tmp/<name>-<uid>.lock": one
// copy per user on the machine. The lock is held while the guard lives, and
// the kernel drops it when the process ends, however it ends.
#include <string>
#include <string_view>

namespace platform {

std::string SingleInstanceLockPath(std::string_view name);

class SingleInstance {
 public:
  explicit SingleInstance(std::string_view name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when another copy holds the lock.
  bool AnotherRuns() const { return anotherRuns_; }
  // The errno when the lock file could not be opened or locked for another
  // reason; the guard then holds nothing and the program runs unguarded.
  int Error() const { return error_; }

 private:
  int fd_ = -1;
  bool anotherRuns_ = false;
  int error_ = 0;
};

}  // namespace platform
