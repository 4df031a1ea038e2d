/*
 * Splits the bytes of each read into whole messages. The whole messages gathered from a read go to
 * pass_ in as few calls as possible, and the start of a message not yet complete is kept in
 * waiting_ until the next read. A message over kLargeMessage goes to StartLarge once the bytes
 * that describe it have all come. After that, Swallow takes it chunk by chunk, drops its bytes,
 * counts its string's UTF-16 units when asked, and reports it to the owner at its last byte.
 */
#include "automation/BusFrames.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

namespace platform {
namespace {

constexpr std::size_t kFixedHeader = 16;

// UTF-16 units of valid UTF-8 text (the bus has checked it): one per
// character, two for those beyond the 16-bit plane. Eight bytes at a time,
// as the text may be tens of MiB: a byte 10xxxxxx continues a character, a
// byte 1111xxxx starts one of four bytes.
std::size_t Utf16Units(std::string_view text) {
  constexpr std::uint64_t kTop = 0x8080808080808080ull;
  std::size_t units = 0, i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, sizeof w);
    // Shifting left by one puts each byte's bit 6 under its bit 7, and so on down. Each byte is
    // judged alone, so a character split between two of Swallow's chunks still counts once: F0 9F
    // 98 80 gives 4 - 3 + 1 = 2 units.
    const std::uint64_t continuing = w & ~(w << 1) & kTop, astral = w & (w << 1) & (w << 2) & (w << 3) & kTop;
    units += 8 - static_cast<std::size_t>(std::popcount(continuing)) + static_cast<std::size_t>(std::popcount(astral));
  }
  for (; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    units += static_cast<std::size_t>((byte & 0xC0) != 0x80) + static_cast<std::size_t>(byte >= 0xF0);
  }
  return units;
}

bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

BusFrames::BusFrames(Owner owner, Pass pass) : owner_(std::move(owner)), pass_(std::move(pass)) {}

BusFrames::Result BusFrames::Take(const char* data, std::size_t size) {
  if (over_) return Result::PassFailed;
  std::string_view bytes(data, size);
  // When bytes are kept from an earlier read, the new ones are joined to them and bytes views
  // waiting_, so waiting_ must not change until the loop ends.
  const bool kept = !waiting_.empty();
  if (kept) {
    waiting_.append(data, size);
    bytes = waiting_;
  }
  Result result = Result::Taken;
  // [run, at): whole messages not yet passed on.
  std::size_t at = 0, run = 0;
  // Passes the messages gathered since the last pass in one call and starts the next run at at. A
  // failure makes the result PassFailed, which stops the loop.
  const auto passRun = [&] {
    if (at > run && !pass_(bytes.data() + run, at - run)) result = Result::PassFailed;
    run = at;
    return result == Result::Taken;
  };
  while (at < bytes.size() && result == Result::Taken) {
    const std::string_view rest = bytes.substr(at);
    if (swallowing_) {
      at += Swallow(rest);
      // Swallowed bytes are never passed: the next run begins after them.
      run = at;
      continue;
    }
    // Fewer than 16 bytes cannot give a message's size, so they wait in waiting_ for the next
    // read.
    if (rest.size() < kFixedHeader) break;
    const int needed =
        dbus_message_demarshal_bytes_needed(rest.data(), static_cast<int>(std::min<std::size_t>(rest.size(), INT_MAX)));
    // A size that is not positive means these bytes start no message. What was gathered before
    // them is still passed, then the stream ends as Unframed.
    if (needed <= 0) {
      if (passRun()) result = Result::Unframed;
      break;
    }
    const auto whole = static_cast<std::size_t>(needed);
    if (whole > kLargeMessage) {
      // The messages before the large one go first. While StartLarge lacks bytes, at stays at the
      // large message's start, so its first bytes are kept and it is tried again on the next read.
      if (!passRun() || !StartLarge(rest, whole)) break;
      continue;
    }
    if (rest.size() < whole) break;
    at += whole;
  }
  passRun();
  // A failed stream keeps nothing, and over_ makes each later Take return at once.
  if (result != Result::Taken) {
    over_ = true;
    waiting_.clear();
  } else if (kept) {
    waiting_.erase(0, at);
  } else {
    waiting_.assign(bytes.substr(at));
  }
  return result;
}

bool BusFrames::StartLarge(std::string_view bytes, std::size_t size) {
  swallowed_ = Swallowed{};
  swallowed_.bytes = size;
  stringStart_ = stringEnd_ = 0;
  const std::size_t bodyStart = BusHeader::BodyStart(bytes);
  if (bodyStart <= kLongestHeader) {
    // The header, the string's length, its first bytes and the byte after
    // them, which tells whether they end inside a character.
    const std::size_t described = std::min(size, bodyStart + 4 + kHeadBytes + 1);
    // With the body at 128, for example, this needs min(size, 389) bytes, which Take keeps until
    // they have come.
    if (bytes.size() < described) return false;
    swallowed_.header = ReadBusHeader(bytes.substr(0, bodyStart));
    if (swallowed_.header && swallowed_.header->signature == "s" && bodyStart + 4 <= described) {
      const std::size_t stringBytes = BusHeader::Uint32At(bytes, bodyStart, swallowed_.header->little);
      const std::size_t start = bodyStart + 4;
      std::size_t cut = std::min({stringBytes, kHeadBytes, described - start});
      while (cut > 0 && cut < stringBytes && start + cut < described && Continues(bytes[start + cut])) --cut;
      swallowed_.head.assign(bytes.substr(start, cut));
      if (owner_.measures(*swallowed_.header)) {
        stringStart_ = start;
        // Clamped to size so that a string length larger than the message counts no bytes past it.
        // When nothing is measured, both stay 0 and Swallow counts nothing.
        stringEnd_ = std::min(size, start + stringBytes);
      }
    }
  }
  swallowing_ = true;
  left_ = size;
  offset_ = 0;
  return true;
}

std::size_t BusFrames::Swallow(std::string_view bytes) {
  const std::size_t take = std::min(left_, bytes.size());
  // Offsets within the message: the part of the string that lies in this chunk, empty when they
  // cross.
  const std::size_t from = std::max(offset_, stringStart_), to = std::min(offset_ + take, stringEnd_);
  if (from < to) swallowed_.utf16Units += Utf16Units(bytes.substr(from - offset_, to - from));
  offset_ += take;
  left_ -= take;
  if (left_ == 0) {
    swallowing_ = false;
    owner_.swallowed(swallowed_);
  }
  return take;
}

}  // namespace platform
