#pragma once
// The clock of the module line's time-outs, and its pauses. It is the
// machine's steady clock; tests and fuzzing that run the line on a stand-in
// port (SerialPort.h) may install a clock of their own, on which a wait
// takes no real time.
#include <chrono>

namespace platform {

using TickClock = std::chrono::steady_clock;

class TickSource {
 public:
  virtual ~TickSource() = default;
  virtual TickClock::time_point Now() = 0;
  virtual void Sleep(std::chrono::milliseconds span) = 0;
};

TickClock::time_point TickNow();
void TickSleep(std::chrono::milliseconds span);
// nullptr: the machine's clock again. Installed before the line runs.
void SetTickSource(TickSource* source);

}  // namespace platform
