#pragma once
// The messages in the bytes a connection receives from the bus, passed on
// as they come, the whole ones of a read together. A message of more than
// kLargeMessage bytes is none the program serves: it is swallowed as it
// streams past, never held whole and never passed on, and the owner is told
// of it once it has passed, with its header and, when its body is one
// string, that string's first bytes and, when the owner asks, its length. Bytes that are no
// message end the framing.
//
// The cost is linear in the bytes taken: each message is looked at once, and
// only the start of a message not yet whole is kept between reads.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "automation/BusHeader.h"

namespace platform {

class BusFrames {
 public:
  static constexpr std::size_t kLargeMessage = 1 << 20;
  // The bytes of a large message's string that the owner is shown, at most.
  static constexpr std::size_t kHeadBytes = 256;
  // A large message whose header is longer is swallowed unread: nothing the
  // bus sends has one near it.
  static constexpr std::size_t kLongestHeader = 64 * 1024;

  struct Swallowed {
    std::optional<BusHeader> header;  // none when it could not be read
    std::size_t bytes = 0;            // the whole message
    std::string head;                 // the first bytes of its one string, cut at a character's start
    std::size_t utf16Units = 0;       // that string's length in UTF-16 units, when measured
  };
  // Asked and told on the thread that takes the bytes; it must not wait.
  struct Owner {
    // Whether the length of the message's string is to be measured (it
    // takes a look at every byte).
    std::function<bool(const BusHeader& header)> measures;
    std::function<void(const Swallowed& message)> swallowed;
  };
  // Passes bytes on; false when they cannot be.
  using Pass = std::function<bool(const char* data, std::size_t size)>;
  enum class Result { Taken, PassFailed, Unframed };

  BusFrames(Owner owner, Pass pass);

  // The next bytes from the bus. After PassFailed or Unframed the stream is
  // over: nothing more is taken.
  Result Take(const char* data, std::size_t size);

 private:
  // Starts swallowing the large message at the start of `bytes`: false while
  // the bytes that describe it have not all come.
  bool StartLarge(std::string_view bytes, std::size_t size);
  // Swallows what `bytes` hold of the large message; the bytes taken.
  std::size_t Swallow(std::string_view bytes);

  const Owner owner_;
  const Pass pass_;
  // The start of a message not yet whole.
  std::string waiting_;
  // The large message streaming past: its bytes still to come, the offset of
  // the next one, and where its string lies.
  bool swallowing_ = false;
  std::size_t left_ = 0, offset_ = 0, stringStart_ = 0, stringEnd_ = 0;
  Swallowed swallowed_;
  bool over_ = false;
};

}  // namespace platform
