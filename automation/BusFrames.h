#pragma once
// The messages in the bytes a connection receives from the bus, passed on
// one by one as they come. A message of more than kLargeMessage bytes whose
// body is one string is shown to the owner first, its string cut short (the
// probe); one the owner declines is swallowed as it streams past, never held
// whole and never passed on, and the owner is told its string's length once
// it has passed. Bytes that are no message are passed on as they come, for
// the bus library to judge.
#include <cstddef>
#include <functional>
#include <string>

struct DBusMessage;

namespace platform {

class BusFrames {
 public:
  static constexpr std::size_t kLargeMessage = 1 << 20;
  // The bytes of the string a probe keeps, at most.
  static constexpr std::size_t kProbeBytes = 256;

  struct Owner {
    // True to swallow the message; given the probe and the full string's
    // length in bytes. It must not wait.
    std::function<bool(DBusMessage* probe, std::size_t stringBytes)> declines;
    // A swallowed message has passed: its probe, and its string's length in
    // UTF-16 units.
    std::function<void(DBusMessage* probe, std::size_t utf16Units)> swallowed;
  };
  // Passes bytes on; false when they cannot be.
  using Pass = std::function<bool(const char* data, std::size_t size)>;

  BusFrames(Owner owner, Pass pass);
  ~BusFrames();
  BusFrames(const BusFrames&) = delete;
  BusFrames& operator=(const BusFrames&) = delete;

  // The next bytes from the bus; false when passing on failed.
  bool Take(const char* data, std::size_t size);

 private:
  // The large message streaming past.
  struct Passing {
    std::size_t left = 0;          // its bytes still to come
    std::size_t offset = 0;        // of the next byte, in the message
    DBusMessage* probe = nullptr;  // set when it is swallowed
    std::size_t stringStart = 0, stringEnd = 0;
    std::size_t units = 0;
  };

  // Starts a large message whose first bytes wait: false until enough have come.
  bool StartLarge(std::size_t size);
  bool Stream();

  const Owner owner_;
  const Pass pass_;
  // Bytes not yet passed on: never more than a read and the start of one
  // message.
  std::string waiting_;
  bool streaming_ = false;
  Passing passing_;
  bool unframed_ = false;
};

}  // namespace platform
