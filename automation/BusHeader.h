#pragma once
// The header of a bus message, read from its first bytes: the fixed part
// (byte order, type, flags, body length, serial) and the field array (path,
// interface, member, sender, signature, ...). Only what the bus sends is
// read: fields of basic types; the bus strips fields it does not know.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct BusHeader {
  bool little = true;  // byte order
  int type = 0;        // DBUS_MESSAGE_TYPE_*
  bool noReply = false;
  std::uint32_t bodyBytes = 0;
  std::uint32_t serial = 0;
  std::string path, interface, member, errorName, destination, sender, signature;
  std::size_t bodyStart = 0;  // where the body begins, from the message's first byte

  // The bytes from the message's start to its body's start, given the fixed
  // header's 16 bytes.
  static std::size_t BodyStart(std::string_view fixed);
  static std::uint32_t Uint32At(std::string_view bytes, std::size_t at, bool little);
};

// The header of the message that starts `bytes`, which hold at least its
// BodyStart(); nothing when it is not one the bus would send.
std::optional<BusHeader> ReadBusHeader(std::string_view bytes);

}  // namespace platform
