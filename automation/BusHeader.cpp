/*
 * Reads a D-Bus message header straight from raw bytes without building a message. ReadBusHeader
 * checks the byte-order mark, reads the fixed 16 bytes through Uint32At, and hands only the field
 * array to FieldReader. FieldReader walks the array one field at a time and fills the string
 * fields the header keeps. A field that runs past the array, has a type other than a basic one, or
 * leaves bytes over makes the whole header unreadable.
 */
#include "automation/BusHeader.h"

#include <dbus/dbus.h>

namespace platform {
namespace {

constexpr std::size_t kFixed = 16;

// Rounds up to a multiple of to: Align(125, 8) is 128.
std::size_t Align(std::size_t at, std::size_t to) { return (at + to - 1) / to * to; }

// Reads the field array, one (code, variant) structure at a time.
class FieldReader {
 public:
  FieldReader(std::string_view bytes, bool little) : bytes_(bytes), little_(little) {}

  bool Read(BusHeader& header) {
    while (at_ < bytes_.size()) {
      // Each field is a structure, so it starts on an 8-byte boundary.
      at_ = Align(at_, 8);
      std::uint8_t code;
      std::string signature;
      // A field's variant must hold one basic type; any longer signature fails the header.
      if (!Byte(code) || !Signature(signature) || signature.size() != 1) return false;
      std::string text;
      std::uint32_t number = 0;
      if (!Value(signature[0], text, number)) return false;
      switch (code) {
        case DBUS_HEADER_FIELD_PATH: header.path = text; break;
        case DBUS_HEADER_FIELD_INTERFACE: header.interface = text; break;
        case DBUS_HEADER_FIELD_MEMBER: header.member = text; break;
        case DBUS_HEADER_FIELD_ERROR_NAME: header.errorName = text; break;
        case DBUS_HEADER_FIELD_DESTINATION: header.destination = text; break;
        case DBUS_HEADER_FIELD_SENDER: header.sender = text; break;
        case DBUS_HEADER_FIELD_SIGNATURE: header.signature = text; break;
        default: break;
      }
    }
    // True only when the last field ends exactly at the array's end.
    return at_ == bytes_.size();
  }

 private:
  bool Byte(std::uint8_t& value) {
    if (at_ >= bytes_.size()) return false;
    value = static_cast<std::uint8_t>(bytes_[at_++]);
    return true;
  }

  bool Text(std::size_t length, std::string& text) {
    // Needs the length's bytes and a NUL after them, all inside the array.
    if (length >= bytes_.size() - at_ || bytes_[at_ + length] != '\0') return false;
    text.assign(bytes_.substr(at_, length));
    at_ += length + 1;
    return true;
  }

  bool Signature(std::string& text) {
    std::uint8_t length;
    return Byte(length) && Text(length, text);
  }

  bool Skip(std::size_t size) {
    // Each type skipped here aligns to its own size, so one number both aligns and skips it.
    at_ = Align(at_, size);
    if (at_ > bytes_.size() || bytes_.size() - at_ < size) return false;
    at_ += size;
    return true;
  }

  // A value of a basic type: strings into `text`, a 32-bit number into `number`.
  bool Value(char type, std::string& text, std::uint32_t& number) {
    switch (type) {
      case 's':
      case 'o': {
        at_ = Align(at_, 4);
        if (at_ > bytes_.size() || bytes_.size() - at_ < 4) return false;
        const std::uint32_t length = BusHeader::Uint32At(bytes_, at_, little_);
        at_ += 4;
        return Text(length, text);
      }
      case 'g': return Signature(text);
      case 'u':
      case 'i':
      case 'b':
      case 'h':
        if (!Skip(4)) return false;
        number = BusHeader::Uint32At(bytes_, at_ - 4, little_);
        return true;
      case 'y': return Skip(1);
      case 'n':
      case 'q': return Skip(2);
      case 'x':
      case 't':
      case 'd': return Skip(8);
      default: return false;
    }
  }

  std::string_view bytes_;
  bool little_;
  // Fields begin after the 16 fixed bytes. The view also begins at the message's first byte, so
  // its offsets keep the message's alignment.
  std::size_t at_ = kFixed;
};

}  // namespace

std::uint32_t BusHeader::Uint32At(std::string_view bytes, std::size_t at, bool little) {
  std::uint32_t value = 0;
  // Builds the value with the most significant byte first, and reads a little-endian value from
  // at+3 down. The bytes 01 00 00 00 give 1 little-endian and 16777216 big-endian. The caller must
  // hold four bytes at at.
  for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + (little ? 3 - i : i)]);
  return value;
}

std::size_t BusHeader::BodyStart(std::string_view fixed) {
  // The 16 fixed bytes plus the field array's length from byte 12, rounded up to 8: an array of
  // 109 bytes puts the body at 128. Any first byte but 'l' is read as big-endian.
  return Align(kFixed + Uint32At(fixed, 12, fixed[0] == 'l'), 8);
}

std::optional<BusHeader> ReadBusHeader(std::string_view bytes) {
  if (bytes.size() < kFixed || (bytes[0] != 'l' && bytes[0] != 'B')) return std::nullopt;
  BusHeader header;
  header.little = bytes[0] == 'l';
  header.type = static_cast<unsigned char>(bytes[1]);
  header.noReply = (bytes[2] & DBUS_HEADER_FLAG_NO_REPLY_EXPECTED) != 0;
  header.bodyBytes = BusHeader::Uint32At(bytes, 4, header.little);
  header.serial = BusHeader::Uint32At(bytes, 8, header.little);
  const std::size_t fieldsEnd = kFixed + BusHeader::Uint32At(bytes, 12, header.little);
  header.bodyStart = BusHeader::BodyStart(bytes);
  // The field array must be whole. fieldsEnd is never past bodyStart, so the reader stays within
  // bytes.
  if (bytes.size() < header.bodyStart) return std::nullopt;
  if (!FieldReader(bytes.substr(0, fieldsEnd), header.little).Read(header)) return std::nullopt;
  return header;
}

}  // namespace platform
