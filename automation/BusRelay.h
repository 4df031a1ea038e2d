#pragma once
// A relay in the program between the toolkit's bus connection and the
// session bus, on a thread of its own: the toolkit connects to the relay's
// address, and the relay passes the bytes on both ways, message by message
// from the bus.
//
// The bus library reads a connection's socket a few KiB at a time, and the
// toolkit one such read per turn of its bus thread, so a message of tens of
// MiB took seconds to take in, and every call behind it waited as long. The
// relay reads the bus in blocks of a MiB, and a large message the owner
// declines to serve is swallowed as it streams past (BusFrames), never held
// whole and never reaching the toolkit. So the calls behind such a message
// wait about as long as the bus takes to pass it.
//
// Unix file descriptors are not passed: the relay declines their use when
// the connection is set up, so the bus never sends any.
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "automation/BusFrames.h"

namespace platform {

class BusRelay {
 public:
  static constexpr std::size_t kReadBlock = 1 << 20;

  // Connects to the bus at the address (in the bus library's form) and
  // listens for the toolkit. Ok() says whether both worked. The owner is
  // asked on the relay's thread.
  BusRelay(const std::string& busAddress, BusFrames::Owner owner);
  // Stops the relay: the toolkit's connection sees the bus as gone.
  ~BusRelay();
  BusRelay(const BusRelay&) = delete;
  BusRelay& operator=(const BusRelay&) = delete;

  bool Ok() const { return thread_.joinable(); }
  // Where the toolkit connects (once, and only from this process).
  const std::string& Address() const { return address_; }

 private:
  void Run();
  bool Accept();
  bool FromToolkit();
  bool FromBus();

  const std::unique_ptr<char[]> block_;  // one read from the bus
  std::string address_;
  int listener_ = -1;
  int bus_ = -1;
  int toolkit_ = -1;
  int stop_ = -1;
  // The connection's set-up is line by line; the toolkit's "BEGIN" ends it.
  bool begun_ = false;
  std::string setupLine_;
  BusFrames frames_;
  std::thread thread_;
};

}  // namespace platform
