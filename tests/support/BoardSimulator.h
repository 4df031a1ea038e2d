#pragma once
// The ISA link boards of a machine, simulated at their registers: a port
// access (platform::PortIo) that the board routines of the link drive as they
// drive the real ports, with boards of either generation plugged in at their
// I/O bases. Ports where no board sits read $FF, as on the bus.
//
// Older board (four ports from its base, P = base):
//   writes: P+0 command, P+1 line number 0..3, P+2 data low nibble, P+3 data
//   high nibble (only the low nibble of each is taken);
//   reads, in the high nibble: P+0 the echo of the last command, P+1 8 when a
//   read found no byte (else 0), P+2 and P+3 the low and high nibbles of the
//   byte read. The board runs a command only when the value written to P+0
//   differs from the one before, which is why the link alternates 6/4 and 7/5.
//   Commands: 0 ready, 2 reset the line (its unread bytes go), 4/6 send the
//   data byte on the line, 5/7 take the next byte the line received, 8 set the
//   divisor of all lines from the data nibbles (0 counts 256).
// Newer board (two ports a channel k: base + 2k status, base + 2k + 1 data):
//   status read: $40 while the controller takes no byte, $80 while no byte is
//   waiting; a byte written to the status port goes on the line, except the
//   controller's commands $AB cmd [parameter] $0A: 0 prepare, 3 set the rate
//   (one parameter byte), 7 identify (answered $AB, the name, $0A). The data
//   port gives the next byte received.
//
// Each of the four lines of a board has a device's end (a ByteLine) for the
// module emulator or a test playing the device. Create the simulator with
// std::make_shared: those ends keep it alive.
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/PortIo.h"
#include "tests/support/ByteLine.h"

namespace testsupport {

class BoardSimulator;

enum class BoardGeneration { Older, Newer };

// One line of a board.
class BoardChannel {
 public:
  // The device's end for the module emulator: Read gives what the PC sent,
  // Write queues bytes for the PC. Stopping one end leaves the line to the next.
  std::shared_ptr<ByteLine> DeviceEnd();

  // A device played by a test: bytes on the line towards the PC, and what
  // the PC sent, whether or not a device end has read it.
  void Send(const std::string& bytes);
  std::string Received() const;
  bool WaitReceived(size_t count, int timeoutMs) const;
  void ClearReceived();
  // Bytes sent towards the PC that it has not read yet, and line resets.
  size_t Unread() const;
  int Resets() const;

 private:
  friend class BoardSimulator;
  friend class SimulatedBoard;
  class End;
  explicit BoardChannel(BoardSimulator& sim) : sim_(sim) {}
  // Called with the simulator's lock held.
  void FromPc(uint8_t b);
  void Reset();
  enum class Controller { Data, Command, Parameter, End };

  BoardSimulator& sim_;
  std::deque<uint8_t> toPc_;
  std::deque<uint8_t> toDevice_;  // what the device ends have not read
  std::string received_;
  int resets_ = 0;
  // Newer board: the controller's reading of a command.
  Controller controller_ = Controller::Data;
  std::string command_;
  std::vector<std::string> commands_;
};

class SimulatedBoard {
 public:
  BoardGeneration Generation() const { return generation_; }
  uint16_t Base() const { return base_; }
  BoardChannel& Channel(int k) { return *channels_.at(static_cast<size_t>(k)); }

  // Newer board: the name it identifies itself with.
  void SetName(std::string name);
  // Newer board: the controller takes no byte while busy.
  void SetBusy(bool busy);
  // Older board: every read of the status nibbles gives another value until
  // `until` (time_point::max(): for good).
  void SetUnstableUntil(platform::PortIo::Clock::time_point until);

  // Older board: every value written to the command port, and the divisor
  // set (0 until one is set).
  std::vector<uint8_t> Commands() const;
  int Divisor() const;
  // Newer board: the controller commands of channel k, $AB to $0A.
  std::vector<std::string> ControllerCommands(int k) const;

 private:
  friend class BoardSimulator;
  SimulatedBoard(BoardSimulator& sim, uint16_t base, BoardGeneration generation);
  uint16_t Span() const { return generation_ == BoardGeneration::Older ? 4 : 8; }
  // Called with the simulator's lock held.
  uint8_t In(int offset);
  void Out(int offset, uint8_t value);
  void Run(uint8_t command);
  void ToController(BoardChannel& channel, uint8_t b);

  BoardSimulator& sim_;
  uint16_t base_;
  BoardGeneration generation_;
  std::vector<std::unique_ptr<BoardChannel>> channels_;
  std::string name_ = "L9171N v2.04";
  bool busy_ = false;
  // Older board registers.
  uint8_t written_[4] = {};
  std::optional<uint8_t> lastCommand_;
  uint8_t echo_ = 0;
  uint8_t noByte_ = 0;
  uint8_t byte_ = 0;
  int divisor_ = 0;
  std::vector<uint8_t> commandLog_;
  platform::PortIo::Clock::time_point unstableUntil_{};
  uint8_t flicker_ = 0;
};

class BoardSimulator final : public platform::PortIo, public std::enable_shared_from_this<BoardSimulator> {
 public:
  BoardSimulator() = default;
  BoardSimulator(const BoardSimulator&) = delete;
  BoardSimulator& operator=(const BoardSimulator&) = delete;

  // Plugs a board in at `base`; the first board that holds a port answers it.
  SimulatedBoard& AddBoard(uint16_t base, BoardGeneration generation);

  uint8_t PortIn(uint16_t port) override;
  void PortOut(uint16_t port, uint8_t value) override;
  // Wakes at once when anything changed since the last read of a port.
  void Pause(Clock::time_point until) override;

 private:
  friend class BoardChannel;
  friend class SimulatedBoard;
  SimulatedBoard* BoardAt(uint16_t port);
  // Called with the lock held, after any change a read could see.
  void Changed();

  mutable std::mutex mutex_;
  // The PC's side waits in Pause for the boards to change; the devices'
  // side for bytes from the PC. Apart, so that neither wakes the other for
  // nothing at every port access.
  mutable std::condition_variable changed_;
  mutable std::condition_variable fromPc_;
  std::vector<std::unique_ptr<SimulatedBoard>> boards_;
  uint64_t version_ = 0;  // counts the changes
  uint64_t seen_ = 0;     // the changes the last port read saw
};

// A port access that counts what passes through it to another, and records
// the writes unless told not to.
class RecordingPorts final : public platform::PortIo {
 public:
  explicit RecordingPorts(std::shared_ptr<platform::PortIo> ports, bool keepWrites = true)
      : ports_(std::move(ports)), keepWrites_(keepWrites) {}

  uint8_t PortIn(uint16_t port) override;
  void PortOut(uint16_t port, uint8_t value) override;
  void Pause(Clock::time_point until) override { ports_->Pause(until); }

  uint64_t Ins() const;
  uint64_t Outs() const;
  // The writes since the last Clear, as (port, value).
  std::vector<std::pair<uint16_t, uint8_t>> Writes() const;
  void Clear();

 private:
  std::shared_ptr<platform::PortIo> ports_;
  bool keepWrites_;
  mutable std::mutex mutex_;
  uint64_t ins_ = 0;
  uint64_t outs_ = 0;
  std::vector<std::pair<uint16_t, uint8_t>> writes_;
};

}  // namespace testsupport
