#pragma once
// What each thread of a running process has used so far, from /proc: its
// CPU time (schedstat, in nanoseconds) and its wake-ups (voluntary context
// switches: a thread that sleeps and is woken makes one each time). Two
// readings apart give what the process did in between.
#include <sys/types.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace testsupport {

struct TThreadUse {
  double cpuSeconds = 0;
  long long wakeUps = 0;
};
// By thread id.
using TProcessUse = std::map<std::string, TThreadUse>;

inline TProcessUse ProcessUse(pid_t pid) {
  TProcessUse use;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    TThreadUse& thread = use[task.path().filename().string()];
    std::ifstream schedstat(task.path() / "schedstat");
    long long ns = 0;
    if (schedstat >> ns) thread.cpuSeconds = static_cast<double>(ns) * 1e-9;
    std::ifstream status(task.path() / "status");
    for (std::string key; status >> key;)
      if (key == "voluntary_ctxt_switches:") status >> thread.wakeUps;
  }
  return use;
}

// From `before` to `after`, over the threads alive at both: the CPU seconds
// of them all, the wake-ups of them all and the most wake-ups of one.
struct TUseBetween {
  double cpuSeconds = 0;
  long long wakeUps = 0;
  long long mostWakeUps = 0;
};

inline TUseBetween UseBetween(const TProcessUse& before, const TProcessUse& after) {
  TUseBetween between;
  for (const auto& [tid, now] : after) {
    const auto then = before.find(tid);
    if (then == before.end()) continue;
    between.cpuSeconds += now.cpuSeconds - then->second.cpuSeconds;
    between.wakeUps += now.wakeUps - then->second.wakeUps;
    between.mostWakeUps = std::max(between.mostWakeUps, now.wakeUps - then->second.wakeUps);
  }
  return between;
}

}  // namespace testsupport
