#pragma once
// Serial ports COM1..COM4 on POSIX terminals. Each port is one device:
// $QEN_COMn when set, else /dev/ttyS(n-1). Opening is exclusive (the
// terminal's exclusive mode and an flock on the device), the line is 8 data
// bits, no parity, one stop bit, raw, without flow control, with DTR up and
// RTS down. Bytes are handed over one at a time or a frame at once; a wait never spins a core:
// it sleeps in poll() until the byte comes or the time limit of the steady
// clock ends. Reads take whatever the driver holds at once into a small
// buffer, so a reply costs one system call rather than one per byte.
//
// A port whose device fails (the far end of a terminal closed, an adapter
// unplugged: a hang-up or an I/O error) behaves like a silent line: a byte
// written is lost at once, a read waits its time-out and gets nothing. The
// device is opened again at most once a second, so the line comes back by
// itself when the device does. A port that is not open fails every byte at once.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The device of COMn (1..4); empty for any other number.
std::string ComDevice(int comNo);

// A stand-in for the devices, for tests and fuzzing that run the module
// line without a terminal: while one is installed, every port that opens
// opens on it and hands it its bytes. Its reads keep time on its own clock.
class SerialStandIn {
 public:
  virtual ~SerialStandIn() = default;
  virtual bool Open(const std::string& device, int rate) = 0;
  virtual bool Write(uint8_t byte) = 0;
  // The next byte, or -1 when none comes within timeoutMs.
  virtual int Read(int timeoutMs) = 0;
};
// nullptr: the devices again. Installed before any port opens.
void SetSerialStandIn(SerialStandIn* standIn);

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
  // Open until Close, also while its device has failed.
  bool IsOpen() const { return fd_ >= 0 || failed_ || standIn_ != nullptr; }

  // One byte, retried until it is taken or more than timeoutMs have passed.
  bool WriteByte(uint8_t byte, int timeoutMs);
  // `count` bytes handed to the driver in as few calls as it takes them,
  // each byte under the same time limit as WriteByte's (the limit starts
  // again whenever the driver takes some); the bytes taken. On the wire a
  // frame written whole is the same bytes one after the other, without a
  // system call and a wake-up of the far end for every one of them.
  std::size_t Write(const uint8_t* bytes, std::size_t count, int timeoutMs);
  // The next byte, or -1 when none came within timeoutMs.
  int ReadByte(int timeoutMs);

  // Modem control lines; a device without them (a pseudo-terminal) ignores them.
  void SetDtr(bool on);
  void SetRts(bool on);

  // errno of the last failed read or write, or of the device's failure; 0
  // when it only timed out.
  int LastError() const { return lastError_; }
  ComQueues Queues() const;

  // True when the device can be opened at this moment for shared use; it is
  // closed again at once. A port held exclusively by anyone gives false.
  static bool Probe(const std::string& device);

 private:
  void SetModemLine(int line, bool on);
  int OpenDevice(const std::string& device, int rate);
  // The device failed: closed, waiting to be opened again.
  void Fail(int err);
  // Open, or opened again now that a second has passed since the last try.
  bool Usable();

  int fd_ = -1;
  SerialStandIn* standIn_ = nullptr;
  std::string device_;
  int rate_ = 0;
  bool failed_ = false;
  std::chrono::steady_clock::time_point nextReopen_{};
  int lastError_ = 0;
  std::array<uint8_t, 256> in_{};
  std::size_t inPos_ = 0;
  std::size_t inLen_ = 0;
};

}  // namespace platform
