#pragma once
// Direct port input and output, the way the ISA link boards are driven.
// The board routines run against this interface so that the same code meets
// the machine's ports, a machine without boards, or a simulated board.
//
// PortIn and PortOut are the two primitives, one machine port access each.
// A handshake that finds the board not ready yet calls Pause before it looks
// again: the machine's ports nap in short slices (a byte still passes within
// a fraction of its wire time), a simulated board wakes the caller as soon as
// something changed, and no ports at all sleep to the end of the wait.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class PortIo {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~PortIo() = default;
  virtual uint8_t PortIn(uint16_t port) = 0;
  virtual void PortOut(uint16_t port, uint8_t value) = 0;
  // Returns once the ports may show something new, at the latest at `until`.
  virtual void Pause(Clock::time_point until) = 0;
};

// A machine without boards: every read gives $FF, writes go nowhere.
std::shared_ptr<PortIo> NullPorts();

// The ports the link boards can occupy ($100..$13F and $300..$33F) of this
// machine, through ioperm, or /dev/port where ioperm is missing; both need
// the capability CAP_SYS_RAWIO. When access is refused the result is
// NullPorts() and `refused` says why and what would help (empty when access
// was granted).
// With the setting QEN_BOARD_PORTS the boards are those of an emulated
// station instead (RemoteBoardPorts of that path).
std::shared_ptr<PortIo> OpenBoardPorts(std::string& refused);

// Boards simulated by another program, an aid for commissioning against an
// emulated station: the ports are reached over the Unix stream socket at
// `path`. Each access is one message, a byte of its kind and its fields:
//   'I' port (2 bytes, low first)        answered by the byte read
//   'O' port (2 bytes) value (1 byte)    not answered
//   'P' wait (4 bytes, microseconds)     answered by one byte once the boards
//                                        may show something new, at the latest
//                                        when the wait is over
// Once the other program has gone every read gives $FF, as where no board
// sits. A reply is awaited at most 300 ms, as a board's handshake is: while
// the other program owes a reply (it stopped or hangs), reads give $FF and
// nothing is sent to it, until it has caught up. When the socket cannot be
// reached the result is NullPorts() and `refused` says why.
namespace remoteports {
constexpr char kIn = 'I';
constexpr char kOut = 'O';
constexpr char kPause = 'P';
}  // namespace remoteports
std::shared_ptr<PortIo> RemoteBoardPorts(const std::string& path, std::string& refused);

}  // namespace platform
