#pragma once
// Serial ports COM1..COM4 on POSIX terminals. Each port is one device:
// $QEN_COMn when set, else /dev/ttyS(n-1). Opening is exclusive (the
// terminal's exclusive mode and an flock on the device), the line is 8 data
// bits, no parity, one stop bit, raw, without flow control, with DTR up and
// RTS down. Bytes are handed over one at a time; a wait never spins a core:
// it sleeps in poll() until the byte comes or the time limit of the steady
// clock ends. Reads take whatever the driver holds at once into a small
// buffer, so a reply costs one system call rather than one per byte.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The device of COMn (1..4); empty for any other number.
std::string ComDevice(int comNo);

// Bytes waiting in the driver's queues, for the display of a failed read.
struct ComQueues {
  uint32_t inQueue = 0;
  uint32_t outQueue = 0;
};

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens `device` at `rate` bit/s (1200 .. 115200 of the standard rates).
  // False, and the port closed, when the device is missing, held by another
  // user, not a terminal, or the rate is not one of the standard ones.
  bool Open(const std::string& device, int rate);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // One byte, retried until it is taken or more than timeoutMs have passed.
  bool WriteByte(uint8_t byte, int timeoutMs);
  // The next byte, or -1 when none came within timeoutMs.
  int ReadByte(int timeoutMs);

  // Modem control lines; a device without them (a pseudo-terminal) ignores them.
  void SetDtr(bool on);
  void SetRts(bool on);

  // errno of the last failed read or write; 0 when it only timed out.
  int LastError() const { return lastError_; }
  ComQueues Queues() const;

  // True when the device can be opened at this moment for shared use; it is
  // closed again at once. A port held exclusively by anyone gives false.
  static bool Probe(const std::string& device);

 private:
  void SetModemLine(int line, bool on);

  int fd_ = -1;
  int lastError_ = 0;
  std::array<uint8_t, 256> in_{};
  std::size_t inPos_ = 0;
  std::size_t inLen_ = 0;
};

}  // namespace platform
