#pragma once
// A relay in the program between the toolkit's bus connection and the
// session bus, on a thread of its own: the toolkit connects to the relay's
// address, and the relay passes the bytes on both ways, message by message
// from the bus.
//
// The bus library reads a connection's socket a few KiB at a time, and the
// toolkit one such read per turn of its bus thread, so a message of tens of
// MiB took seconds to take in, and every call behind it waited as long. The
// relay reads the bus in blocks of a MiB, and a message larger than any the
// program serves is swallowed as it streams past (BusFrames), never held
// whole and never reaching the toolkit. So the calls behind such a message
// wait about as long as the bus takes to pass it.
//
// When the bus goes (its daemon ends, or sends bytes that are no message)
// the relay says so once, and the toolkit's connection sees the bus as gone.
// A write to a bus that no longer reads never holds up the relay's end.
//
// Unix file descriptors are not passed: the relay declines their use when
// the connection is set up, so the bus never sends any.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "automation/BusFrames.h"

namespace platform {

class BusRelay {
 public:
  static constexpr std::size_t kReadBlock = 1 << 20;

  enum class Loss { Closed, Unframed };
  // Told once, on the relay's thread, that the bus has gone.
  using Lost = std::function<void(Loss why)>;

  // Connects to the bus at the address (in the bus library's form) and
  // listens for the toolkit. Ok() says whether both worked. The owner is
  // told of the messages swallowed on the relay's thread.
  BusRelay(const std::string& busAddress, BusFrames::Owner owner, Lost lost);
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
  // Writes to a socket, waiting while it is full unless the relay stops;
  // false when the peer has gone or the relay stops.
  bool WriteAll(int fd, const char* data, std::size_t size) const;
  bool FromToolkit();
  bool FromBus();
  // Writes to the bus; a failure that is not the relay's stop loses it.
  bool ToBus(const char* data, std::size_t size);
  bool Stopping() const;
  void Lose(Loss why);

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
  const Lost lost_;
  std::thread thread_;
};

}  // namespace platform
