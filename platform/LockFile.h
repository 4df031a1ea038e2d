#pragma once
// A lock shared between processes, taken and given back while the program
// runs: an exclusive flock on "<name>.lock" in the runtime folder, the same
// place as the single-instance locks. The kernel releases it when the
// process that holds it ends, however it ends.
#include <string>

namespace platform {

class LockFile {
 public:
  // `name` names the lock file without its ".lock".
  explicit LockFile(const std::string& name);
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Asks again every sliceMs until granted or more than timeoutMs have
  // passed on the steady clock; true when this object holds the lock.
  bool Lock(int timeoutMs, int sliceMs);
  void Unlock();
  bool Held() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace platform
