// The bytes the automation server's connection receives from the bus,
// through the framing of its relay (automation/BusFrames.h).
//
// The first byte picks the form of the rest. Odd: bytes as they come, in
// reads of (that byte + 1), for the header reader and the framing to meet
// anything; the framing must pass on no more than came. Even: a description
// of messages, read in reads of sizes the input chooses; the messages are
// made here, large ones of more than a MiB among them without the input
// holding their bytes, and the framing must pass on exactly the whole small
// ones and tell of exactly the large ones, each once, none cut.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "automation/BusFrames.h"
#include "tests/fuzz/Targets.h"
#include "tests/support/BusMessageBytes.h"
#include "tests/support/FramedBytes.h"

namespace fuzz {
namespace {

using platform::BusFrames;
using testsupport::BusMessageBytes;
using testsupport::BusMessageSpec;
using testsupport::Frame;
using testsupport::Framed;
using testsupport::StringBody;
using testsupport::Told;

constexpr std::size_t kLarge = BusFrames::kLargeMessage;

struct Stream {
  std::string bytes;
  std::vector<std::size_t> reads;
  std::string passed;       // what is to be passed on
  std::vector<Told> told;   // what is to be told of
  bool unframed = false;    // it ends in bytes that are no message
};

class Input {
 public:
  Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  unsigned Byte() { return at_ < size_ ? data_[at_++] : 0; }
  unsigned Word() { return Byte() | (Byte() << 8); }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A character of one to four bytes, and its UTF-16 units.
std::pair<std::string, std::size_t> Character(unsigned byte) {
  switch (byte % 4) {
    case 0: return {std::string(1, static_cast<char>('a' + (byte >> 2) % 26)), 1};
    case 1: return {"я", 1};
    case 2: return {"€", 1};
    default: return {"😀", 2};
  }
}

// A text of characters the input picks: its bytes, the part of at most the
// framing's head that ends at a character's end, and its UTF-16 units.
struct Text {
  std::string bytes, head;
  std::size_t units = 0;
};
Text MakeText(Input& in) {
  Text text;
  for (unsigned n = in.Byte(); n > 0; --n) {
    const auto [c, units] = Character(in.Byte());
    text.bytes += c;
    text.units += units;
    if (text.bytes.size() <= BusFrames::kHeadBytes) text.head = text.bytes;
  }
  return text;
}

Stream Describe(Input& in) {
  Stream s;
  int large = 0;
  for (std::uint32_t serial = 1; in.More() && !s.unframed; ++serial) {
    const unsigned op = in.Byte() % 5;
    if (op == 3) {
      s.reads.push_back(1 + in.Word());
      continue;
    }
    if (op == 4) {
      s.bytes += "X" + std::string(15, '\0');
      s.unframed = true;
      continue;
    }
    const unsigned shape = in.Byte();
    BusMessageSpec spec;
    spec.little = (shape & 1) != 0;
    spec.serial = serial;
    if (shape & 2) {
      spec.type = 4;
      spec.member = "RefreshData";
    }
    spec.path += std::string(shape >> 4, 'p');  // moves the padding around
    Text text = MakeText(in);
    std::size_t total = 0;
    if (op != 0 && large < 4) {
      // Around the bound: a few bytes under it up to 64 KiB over.
      ++large;
      total = kLarge - 64 + in.Word();
    }
    std::string message;
    if (op == 2) {
      spec.signature = "ay";
      message = BusMessageBytes(spec, StringBody(std::string(total, 'y'), spec.little, false));
      text = {};
    } else {
      const std::size_t frame = BusMessageBytes(spec, StringBody("", spec.little)).size();
      if (total > frame + text.bytes.size()) {
        const std::size_t fill = total - frame - text.bytes.size();
        if (text.head.size() == text.bytes.size()) text.head += std::string(std::min(fill, BusFrames::kHeadBytes - text.head.size()), 'x');
        text.bytes += std::string(fill, 'x');
        text.units += fill;
      }
      message = BusMessageBytes(spec, StringBody(text.bytes, spec.little));
    }
    if (message.size() > kLarge)
      s.told.push_back({spec.member, serial, message.size(), text.head, spec.type == 1 ? text.units : 0});
    else
      s.passed += message;
    s.bytes += message;
  }
  return s;
}

}  // namespace

int BusBytes(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 1) {
    const std::string stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Framed framed = Frame(stream, {data[0] + 1u});
    Check(framed.passed.size() <= stream.size(), "more passed on than came");
    return 0;
  }
  Input in(data + 1, size - 1);
  const Stream s = Describe(in);
  const Framed framed = Frame(s.bytes, s.reads);
  Check(framed.passed == s.passed, "the small messages not passed on whole, once each and in order");
  Check(framed.told == s.told, "a large message not told of once, as it was");
  Check((framed.last == BusFrames::Result::Unframed) == s.unframed, "bytes that are no message not noticed");
  return 0;
}

}  // namespace fuzz
