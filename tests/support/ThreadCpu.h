#pragma once
// CPU time of the calling thread: what a piece of work cost, without the time
// other processes of a loaded machine took meanwhile.
#include <time.h>

#include <chrono>

namespace support {

inline std::chrono::nanoseconds ThreadCpu() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

}  // namespace support
