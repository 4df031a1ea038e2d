#pragma once
// A full disk on purpose: while it lives, this process and the programs it
// starts may write no file beyond a size (SIGXFSZ ignored, so a write beyond
// it fails with EFBIG, as a write to a full disk fails). A program started
// meanwhile keeps the limit until it is given room.
#include <sys/resource.h>
#include <sys/types.h>

#include <csignal>

namespace testsupport {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // Lifts the limit of a program started under it.
  static bool GiveRoom(pid_t pid) {
    rlimit limit{};
    if (::prlimit(pid, RLIMIT_FSIZE, nullptr, &limit) != 0) return false;
    limit.rlim_cur = limit.rlim_max;
    return ::prlimit(pid, RLIMIT_FSIZE, &limit, nullptr) == 0;
  }

 private:
  rlimit before_{};
  void (*oldHandler_)(int) = nullptr;
};

}  // namespace testsupport
