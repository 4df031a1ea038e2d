#pragma once
// The device's end of one module line as a byte stream: Read gives the bytes
// the PC sent, Write puts the device's bytes on the line towards the PC. The
// module emulator serves a pseudo-terminal or a channel of a simulated link
// board through it.
#include <string>

namespace testsupport {

class ByteLine {
 public:
  static constexpr int kStop = -2;

  virtual ~ByteLine() = default;
  // The next byte from the PC; -1 when none came within timeoutMs; kStop
  // once Stop was called.
  virtual int Read(int timeoutMs) = 0;
  virtual void Write(const std::string& bytes) = 0;
  // Ends the waiting Read and every later one with kStop.
  virtual void Stop() = 0;
};

}  // namespace testsupport
