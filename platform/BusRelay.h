#pragma once
// A relay in the program between the toolkit's bus connection and the
// session bus, on a thread of its own: the toolkit connects to the relay's
// address, and the relay passes the bytes on both ways, message by message
// from the bus.
//
// The bus library reads a connection's socket a few KiB at a time, and the
// toolkit one such read per turn of its bus thread, so a message of tens of
// MiB took seconds to take in, and every call behind it waited as long. The
// relay reads the bus in blocks of a MiB. A message of more than
// kLargeMessage bytes whose body is one string is shown to the owner first,
// its string cut short (the probe); one the owner declines to serve is
// swallowed as it streams past, never held whole and never reaching the
// toolkit, and the owner is told its string's length once it has passed.
// So the calls behind such a message wait about as long as the bus takes
// to pass it.
//
// Unix file descriptors are not passed: the relay declines their use when
// the connection is set up, so the bus never sends any.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

struct DBusMessage;

namespace platform {

class BusRelay {
 public:
  static constexpr std::size_t kLargeMessage = 1 << 20;
  static constexpr std::size_t kReadBlock = 1 << 20;
  // The bytes of the string a probe keeps, at most.
  static constexpr std::size_t kProbeBytes = 256;

  struct Owner {
    // True to swallow the message; given the probe and the full string's
    // length in bytes. On the relay's thread; it must not wait.
    std::function<bool(DBusMessage* probe, std::size_t stringBytes)> declines;
    // A swallowed message has passed: its probe, and its string's length in
    // UTF-16 units.
    std::function<void(DBusMessage* probe, std::size_t utf16Units)> swallowed;
  };

  // Connects to the bus at the address (in the bus library's form) and
  // listens for the toolkit. Ok() says whether both worked.
  BusRelay(const std::string& busAddress, Owner owner);
  // Stops the relay: the toolkit's connection sees the bus as gone.
  ~BusRelay();
  BusRelay(const BusRelay&) = delete;
  BusRelay& operator=(const BusRelay&) = delete;

  bool Ok() const { return thread_.joinable(); }
  // Where the toolkit connects (once, and only from this process).
  const std::string& Address() const { return address_; }

 private:
  // The large message streaming past.
  struct Passing {
    std::size_t left = 0;       // its bytes still to come
    std::size_t offset = 0;     // of the next byte, in the message
    DBusMessage* probe = nullptr;  // set when it is swallowed
    std::size_t stringStart = 0, stringEnd = 0;
    std::size_t units = 0;
  };

  void Run();
  bool Accept();
  bool FromToolkit();
  bool FromBus();
  // Passes on or swallows what waits from the bus; false when the toolkit
  // can no longer be written to.
  bool PassMessages();
  // Starts a large message whose first bytes wait: false until enough have come.
  bool StartLarge(std::size_t size);
  bool Stream();

  const Owner owner_;
  const std::unique_ptr<char[]> block_;  // one read from the bus
  std::string address_;
  int listener_ = -1;
  int bus_ = -1;
  int toolkit_ = -1;
  int stop_ = -1;
  // The connection's set-up is line by line; the toolkit's "BEGIN" ends it.
  bool begun_ = false;
  std::string setupLine_;
  // Bytes from the bus not yet passed on: never more than a read and the
  // start of one message.
  std::string fromBus_;
  bool streaming_ = false;
  Passing passing_;
  // Set when the bus sent what is not a message: passed on as it comes.
  bool unframed_ = false;
  std::thread thread_;
};

}  // namespace platform
