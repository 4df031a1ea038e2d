#pragma once
// One running copy per user session and per station folder. A copy holds two
// exclusive locks: "<name>.lock" in $XDG_RUNTIME_DIR, the session's own
// folder (without it, a console or service login that sets none,
// "/tmp/<name>-<uid>.lock": one copy per user on the machine), so that one
// copy owns the session's bus name; and "<name>.lock" in $QEN_ROOT, so that
// one copy serves the station's files and lines whatever session, login or
// environment the others start in. The locks are held while the guard lives,
// and the kernel drops them when the process ends, however it ends.
#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The session's lock and the station folder's lock of a program.
std::string SingleInstanceLockPath(std::string_view name);
std::string StationLockPath(std::string_view name);

// An exclusive lock on one file. Its holder writes its process id in it, so
// that a copy that finds it held can say which copy holds it. A folder, a
// link or a special file in the lock file's place is first renamed aside
// under a dated name and said on standard error.
class LockFile {
 public:
  explicit LockFile(std::string path);
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  const std::string& Path() const { return path_; }
  bool Held() const { return fd_ >= 0; }
  // True when another process holds the lock; Holder() is its process id,
  // 0 when it has not written it yet.
  bool HeldByAnother() const { return heldByAnother_; }
  pid_t Holder() const { return holder_; }
  // The errno when the file could not be opened or locked for another
  // reason; the lock then guards nothing.
  int Error() const { return error_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool heldByAnother_ = false;
  pid_t holder_ = 0;
  int error_ = 0;
};

class SingleInstance {
 public:
  explicit SingleInstance(std::string_view name);

  // True when another copy holds one of the locks: HeldLock() names it.
  bool AnotherRuns() const { return held_ != nullptr; }
  const LockFile& HeldLock() const { return *held_; }
  // The locks that could not be used; the program runs without their guard.
  std::vector<const LockFile*> Unusable() const;

 private:
  std::vector<std::unique_ptr<LockFile>> locks_;
  const LockFile* held_ = nullptr;
};

}  // namespace platform
