#include "automation/BusFrames.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace platform {

BusFrames::BusFrames(Owner owner, Pass pass) : owner_(std::move(owner)), pass_(std::move(pass)) {}

BusFrames::~BusFrames() {
  if (passing_.probe != nullptr) dbus_message_unref(passing_.probe);
}

bool BusFrames::Take(const char* data, std::size_t size) {
  waiting_.append(data, size);
  if (unframed_) {
    const bool passed = pass_(waiting_.data(), waiting_.size());
    waiting_.clear();
    return passed;
  }
  for (;;) {
    if (streaming_) {
      if (!Stream()) return false;
      if (streaming_) return true;
      continue;
    }
    if (waiting_.size() < 16) return true;
    const int needed = dbus_message_demarshal_bytes_needed(waiting_.data(), static_cast<int>(waiting_.size()));
    if (needed <= 0) {
      // Not a message that can be framed: from here on the bytes pass as
      // they come, and the bus library judges them.
      unframed_ = true;
      const bool passed = pass_(waiting_.data(), waiting_.size());
      waiting_.clear();
      return passed;
    }
    const auto whole = static_cast<std::size_t>(needed);
    if (whole > kLargeMessage) {
      if (!StartLarge(whole)) return true;
      continue;
    }
    if (waiting_.size() < whole) return true;
    if (!pass_(waiting_.data(), whole)) return false;
    waiting_.erase(0, whole);
  }
}

namespace {

std::uint32_t Uint32At(const std::string& bytes, std::size_t at, bool little) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[at + (little ? 3 - i : i)]);
    value = (value << 8) | byte;
  }
  return value;
}

void PutUint32(std::string& bytes, std::size_t at, std::uint32_t value, bool little) {
  for (int i = 0; i < 4; ++i) {
    const auto byte = static_cast<char>((value >> (8 * i)) & 0xFF);
    bytes[at + (little ? i : 3 - i)] = byte;
  }
}

// UTF-16 units of valid UTF-8 text (the bus has checked it): one per
// character, two for those beyond the 16-bit plane.
std::size_t Utf16Units(const char* text, std::size_t size) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    units += static_cast<std::size_t>((byte & 0xC0) != 0x80) + static_cast<std::size_t>(byte >= 0xF0);
  }
  return units;
}

}  // namespace

bool BusFrames::StartLarge(std::size_t size) {
  // The fixed header (byte order, body length at 4, header fields' length
  // at 12), the fields, padding to 8, then the body: a string is its length
  // and its bytes.
  const bool little = waiting_[0] == 'l';
  const std::size_t bodyStart = (16 + Uint32At(waiting_, 12, little) + 7) / 8 * 8;
  const std::size_t probeEnd = bodyStart + 4 + kProbeBytes;
  if (probeEnd > size) {
    passing_ = Passing{size, 0, nullptr, 0, 0, 0};
  } else {
    if (waiting_.size() < probeEnd) return false;
    const std::size_t stringBytes = Uint32At(waiting_, bodyStart, little);
    std::size_t kept = std::min(stringBytes, kProbeBytes);
    // Cut at a character's start.
    while (kept > 0 && kept < stringBytes && (static_cast<unsigned char>(waiting_[bodyStart + 4 + kept]) & 0xC0) == 0x80)
      --kept;
    std::string probe = waiting_.substr(0, bodyStart + 4 + kept);
    probe.push_back('\0');
    PutUint32(probe, 4, static_cast<std::uint32_t>(4 + kept + 1), little);
    PutUint32(probe, bodyStart, static_cast<std::uint32_t>(kept), little);
    DBusMessage* message = dbus_message_demarshal(probe.data(), static_cast<int>(probe.size()), nullptr);
    if (message != nullptr && !owner_.declines(message, stringBytes)) {
      dbus_message_unref(message);
      message = nullptr;
    }
    passing_ = Passing{size, 0, message, bodyStart + 4, bodyStart + 4 + stringBytes, 0};
  }
  streaming_ = true;
  return true;
}

bool BusFrames::Stream() {
  Passing& p = passing_;
  const std::size_t take = std::min(p.left, waiting_.size());
  if (p.probe != nullptr) {
    const std::size_t from = std::max(p.offset, p.stringStart), to = std::min(p.offset + take, p.stringEnd);
    if (from < to) p.units += Utf16Units(waiting_.data() + (from - p.offset), to - from);
  } else if (!pass_(waiting_.data(), take)) {
    return false;
  }
  waiting_.erase(0, take);
  p.offset += take;
  p.left -= take;
  if (p.left > 0) return true;
  streaming_ = false;
  if (p.probe != nullptr) {
    owner_.swallowed(p.probe, p.units);
    dbus_message_unref(p.probe);
    p.probe = nullptr;
  }
  return true;
}

}  // namespace platform
