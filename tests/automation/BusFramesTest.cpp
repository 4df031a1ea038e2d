// The framing of the relay: what it passes on and what it swallows of the
// bytes from the bus, however the reads cut them.
#include "automation/BusFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/BusMessageBytes.h"
#include "tests/support/FramedBytes.h"

namespace {

using platform::BusFrames;
using testsupport::BusMessageBytes;
using testsupport::BusMessageSpec;
using testsupport::Frame;
using testsupport::Framed;
using testsupport::StringBody;
using testsupport::Told;

// The size bound is taken from BusFrames itself. A message of exactly this many bytes is passed
// on, and one byte more makes it swallowed, as the cases below show.
constexpr std::size_t kLarge = BusFrames::kLargeMessage;

// Builds a method call whose body is the one string `text`, with the given serial and byte order;
// `little` false gives big-endian bytes throughout.
std::string Call(const std::string& text, std::uint32_t serial = 1, bool little = true) {
  BusMessageSpec spec;
  spec.little = little;
  spec.serial = serial;
  return BusMessageBytes(spec, StringBody(text, little));
}

// A text command whose whole message is `bytes` long: `head`, then letters.
std::string LargeCall(std::size_t bytes, const std::string& head, std::uint32_t serial = 2, bool little = true) {
  // `frame` is the size of the same message with an empty string. Adding `bytes - frame`
  // characters of head and filler makes the whole message `bytes` long, so `bytes` must be at
  // least `frame` plus the head's length.
  const std::size_t frame = Call("", serial, little).size();
  return Call(head + std::string(bytes - frame - head.size(), 'x'), serial, little);
}

TEST(BusFrames, PassesMessagesAsTheyCameHoweverTheReadsCutThem) {
  std::string many;
  // Ten calls with serials 1 to 10; the even serials are little-endian and the odd ones
  // big-endian, so the byte order changes at every message.
  for (std::uint32_t i = 1; i <= 10; ++i) many += Call("GetCntRepData " + std::to_string(i), i, i % 2 == 0);
  const std::string one = Call("GetAllData");
  const struct {
    const char* name;
    std::string stream;
    std::vector<std::size_t> reads;
    std::string passed;  // what is passed on
  } cases[] = {
      {"one message in one read", one, {}, one},
      {"many messages, both byte orders, in one read", many, {}, many},
      {"a read of a byte at a time splits every header", many, {1}, many},
      {"reads that end inside the fixed header", one, {7, 9}, one},
      {"reads that end inside the field array", one, {20, 13}, one},
      {"a message across reads, then many in one", one + many, {one.size() - 1, 1 + many.size()}, one + many},
      {"a message not yet whole is kept back", one + one.substr(0, 30), {}, one},
      {"the largest message passed on", LargeCall(kLarge, "SetStrAliasPrt 0 "), {4096}, LargeCall(kLarge, "SetStrAliasPrt 0 ")},
  };
  // The case names give the meaning of the cuts: no sizes means one read, and `{1}` means a byte
  // at a time. For `{7, 9}`, the first read ends inside the 12 fixed bytes, and 7 + 9 = 16 ends
  // right after the field array's length.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Framed framed = Frame(c.stream, c.reads);
    // Bytes held back for a message not yet whole still count as taken; only bytes that are no
    // message give another result.
    EXPECT_EQ(framed.last, BusFrames::Result::Taken);
    // The comparison uses `==` rather than `EXPECT_EQ`, so that a mismatch prints two sizes
    // instead of up to a MiB of bytes.
    EXPECT_TRUE(framed.passed == c.passed) << framed.passed.size() << " bytes passed of " << c.passed.size();
    EXPECT_TRUE(framed.told.empty());
  }
}

// The whole messages of a read go on together, so many small messages cost
// one write rather than one each.
TEST(BusFrames, TheWholeMessagesOfAReadGoOnTogether) {
  std::string many;
  // `passes` counts the calls to the write function, so one read of a hundred whole calls must
  // give exactly one call.
  for (std::uint32_t i = 1; i <= 100; ++i) many += Call("GetCntRepData 0", i);
  EXPECT_EQ(Frame(many, {}).passes, 1);
}

TEST(BusFrames, SwallowsEveryMessageLargerThanAnyCallAndDescribesIt) {
  // `before` and `after` surround every swallowed message, and only their bytes, in their order,
  // may be passed on.
  const std::string before = Call("GetCntRepData 0", 1), after = Call("GetListAlarm", 9);
  // A two-byte character across the string's byte 256: the head stops before it.
  const std::string straddling = std::string(255, 'a') + "я";
  const std::string large = LargeCall(kLarge + 1, straddling, 5);
  // Where the string starts in the message (its frame ends with the string's NUL).
  const std::size_t frame = Call("", 5).size(), stringStart = frame - 1;
  BusMessageSpec bytes;
  bytes.signature = "ay";
  bytes.serial = 6;
  // A byte array rather than a string, twice the bound. Its description carries no head and a
  // length of 0, because only strings are described.
  const std::string array = BusMessageBytes(bytes, StringBody(std::string(2 * kLarge, 'y'), true, false));
  BusMessageSpec signal;
  // Type 4 is a signal in the bus's wire format, so the member named in the description is the
  // signal's own.
  signal.type = 4;
  signal.member = "RefreshData";
  signal.serial = 7;
  const std::string bigSignal = BusMessageBytes(signal, StringBody(std::string(kLarge, 'z')));
  const std::string bigEndian = LargeCall(3 * kLarge, "Get€ 1", 8, false);
  // Each "😀" is four bytes and counts two, so the told length drops 8 bytes and adds back 4. The
  // "€" case works the same way: three bytes count one, hence the `- 2`.
  const std::string astral = LargeCall(kLarge + 100, "😀😀", 10);

  // The two bytes of "я" count one.
  const Told largeTold{"SetStrData", 5, large.size(), std::string(255, 'a'), kLarge + 1 - frame - 1};
  const struct {
    const char* name;
    std::string stream;
    std::vector<std::size_t> reads;
    std::vector<Told> swallowed;
  } cases[] = {
      {"one byte over the bound", before + large + after, {}, {largeTold}},
      {"in reads of a MiB", before + large + after, {kLarge}, {largeTold}},
      // The byte after the head tells whether it ends inside a character.
      {"a read that ends at the head's last byte", before + large + after,
       {before.size() + stringStart + 256, 4096}, {largeTold}},
      {"a read that ends one byte before it", before + large + after,
       {before.size() + stringStart + 255, 4096}, {largeTold}},
      {"a read that ends one byte after it", before + large + after,
       {before.size() + stringStart + 257, 4096}, {largeTold}},
      {"a read that ends at the body's start", before + large + after, {before.size() + stringStart - 4, 200}, {largeTold}},
      {"bytes, not a string", before + array + after, {65536}, {{"SetStrData", 6, array.size(), "", 0}}},
      // Its string's length is not asked for.
      {"a signal", before + bigSignal + after, {}, {{"RefreshData", 7, bigSignal.size(), std::string(256, 'z'), 0}}},
      {"big-endian, with a character of three bytes", before + bigEndian + after, {4096},
       {{"SetStrData", 8, bigEndian.size(), "Get€ 1" + std::string(256 - 8, 'x'), 3 * kLarge - frame - 2}}},
      {"characters beyond the 16-bit plane count two", before + astral + after, {},
       {{"SetStrData", 10, astral.size(), "😀😀" + std::string(248, 'x'), kLarge + 100 - frame - 8 + 4}}},
      {"two in a row", before + large + large + after, {777}, {largeTold, largeTold}},
  };
  // Whatever the cuts, only `before + after` goes on, and each swallowed message is described
  // once, in stream order.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Framed framed = Frame(c.stream, c.reads);
    EXPECT_EQ(framed.last, BusFrames::Result::Taken);
    EXPECT_TRUE(framed.passed == before + after) << framed.passed.size() << " bytes passed";
    EXPECT_EQ(framed.told, c.swallowed);
  }
}

// Header fields of lengths 1 to 9 move every later field across the 8-byte alignment, so each
// padding length is met in both byte orders.
TEST(BusFrames, TheHeaderIsReadWhateverItsFieldsAndPadding) {
  // Field values of every length around the alignments of 4 and 8.
  for (std::size_t length = 1; length <= 9; ++length) {
    for (const bool little : {true, false}) {
      SCOPED_TRACE(std::to_string(length) + (little ? " little" : " big"));
      BusMessageSpec spec;
      spec.little = little;
      spec.path = "/" + std::string(length - 1, 'p');
      spec.member = std::string(length, 'M');
      spec.sender = ":" + std::string(length, '1');
      spec.flags = 1;  // no reply expected
      // Four distinct bytes, so a serial read in the wrong byte order cannot come out equal.
      spec.serial = 0x01020304;
      // The body is itself as large as the bound, so the message is swallowed, and its parsed
      // header reaches the test through the second callback.
      const std::string message = BusMessageBytes(spec, StringBody(std::string(kLarge, 'x'), little));
      std::optional<platform::BusHeader> header;
      BusFrames frames({[](const platform::BusHeader&) { return false; },
                        [&](const BusFrames::Swallowed& m) { header = m.header; }},
                       [](const char*, std::size_t) { return true; });
      EXPECT_EQ(frames.Take(message.data(), message.size()), BusFrames::Result::Taken);
      ASSERT_TRUE(header.has_value());
      // Type 1 is a method call; the signature "s" comes from the single string body.
      EXPECT_EQ(header->type, 1);
      EXPECT_TRUE(header->noReply);
      EXPECT_EQ(header->serial, 0x01020304u);
      EXPECT_EQ(header->path, spec.path);
      EXPECT_EQ(header->interface, spec.interface);
      EXPECT_EQ(header->member, spec.member);
      EXPECT_EQ(header->sender, spec.sender);
      EXPECT_EQ(header->destination, spec.destination);
      EXPECT_EQ(header->signature, "s");
    }
  }
}

TEST(BusFrames, BytesThatAreNoMessageEndTheStream) {
  const std::string before = Call("GetCntRepData 0");
  std::string garbage = Call("GetAllData");
  // A first byte that is neither byte-order mark makes the bytes no message.
  garbage[0] = 'X';
  const Framed framed = Frame(before + garbage + before, {});
  // The stream ends at the bad bytes: the valid call after them is never passed on.
  EXPECT_EQ(framed.last, BusFrames::Result::Unframed);
  EXPECT_TRUE(framed.passed == before);
}

}  // namespace
