// The bytes the automation server's connection receives from the bus,
// through the framing of its relay (automation/BusFrames.h).
#include <algorithm>
#include <string>

#include "automation/BusFrames.h"
#include "tests/fuzz/Targets.h"

namespace fuzz {
namespace {

// What the framing passed on and swallowed of the stream, fed in chunks of
// `chunk` bytes; `decline` swallows every large message whose body is one string.
struct Framed {
  std::string passed;
  std::size_t swallowed = 0;
};

Framed Frame(const std::string& stream, std::size_t chunk, bool decline) {
  Framed framed;
  platform::BusFrames frames(
      {[decline](DBusMessage*, std::size_t) { return decline; },
       [&](DBusMessage* probe, std::size_t units) {
         Check(probe != nullptr, "a swallowed message without its probe");
         Check(units <= stream.size(), "a string longer than the stream");
         ++framed.swallowed;
       }},
      [&](const char* data, std::size_t size) {
        framed.passed.append(data, size);
        return true;
      });
  for (std::size_t at = 0; at < stream.size(); at += chunk)
    Check(frames.Take(stream.data() + at, std::min(chunk, stream.size() - at)), "passing on failed");
  return framed;
}

}  // namespace

int BusBytes(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = data[0] + 1u;
  const std::string stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Declining nothing, the framing passes the stream on as it came, up to a
  // message not yet whole.
  const Framed all = Frame(stream, chunk, false);
  Check(all.swallowed == 0, "a message swallowed that nobody declined");
  Check(stream.compare(0, all.passed.size(), all.passed) == 0, "the stream passed on altered");
  // Declining, it passes on no more than that.
  const Framed declined = Frame(stream, chunk, true);
  Check(declined.passed.size() <= all.passed.size(), "more passed on than the stream holds");
  return 0;
}

}  // namespace fuzz
