#pragma once
// Bus messages as the bus sends them, made byte by byte in either byte
// order: the framing's tests and its fuzz target describe messages of any
// size without a bus library of their own.
#include <cstdint>
#include <string>
#include <string_view>

namespace testsupport {

struct BusMessageSpec {
  bool little = true;
  int type = 1;  // 1 call, 2 return, 3 error, 4 signal
  std::uint8_t flags = 0;
  std::uint32_t serial = 1;
  std::string path = "/AutoQen/1", interface = "Qen.IAutoQen", member = "SetStrData", destination = ":1.1",
              sender = ":1.2", signature = "s";
};

inline void PutUint32(std::string& bytes, std::uint32_t value, bool little) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * (little ? i : 3 - i))));
}

inline void Pad(std::string& bytes, std::size_t to) { bytes.append((to - bytes.size() % to) % to, '\0'); }

// The body of one string, or one array of bytes ("ay"): its length, its
// bytes, and for a string the NUL after them.
inline std::string StringBody(std::string_view text, bool little = true, bool isString = true) {
  std::string body;
  PutUint32(body, static_cast<std::uint32_t>(text.size()), little);
  body.append(text);
  if (isString) body.push_back('\0');
  return body;
}

inline std::string BusMessageBytes(const BusMessageSpec& m, std::string_view body) {
  std::string fields;
  const auto field = [&](int code, char type, const std::string& value) {
    if (value.empty()) return;
    Pad(fields, 8);
    fields += {static_cast<char>(code), '\1', type, '\0'};
    if (type == 'g') {
      fields.push_back(static_cast<char>(value.size()));
    } else {
      // The fields start at byte 16 of the message, which keeps the
      // alignment the same within them.
      Pad(fields, 4);
      PutUint32(fields, static_cast<std::uint32_t>(value.size()), m.little);
    }
    fields += value;
    fields.push_back('\0');
  };
  field(1, 'o', m.path);
  field(2, 's', m.interface);
  field(3, 's', m.member);
  field(6, 's', m.destination);
  field(7, 's', m.sender);
  field(8, 'g', m.signature);
  std::string bytes{m.little ? 'l' : 'B', static_cast<char>(m.type), static_cast<char>(m.flags), '\1'};
  PutUint32(bytes, static_cast<std::uint32_t>(body.size()), m.little);
  PutUint32(bytes, m.serial, m.little);
  PutUint32(bytes, static_cast<std::uint32_t>(fields.size()), m.little);
  bytes += fields;
  Pad(bytes, 8);
  bytes += body;
  return bytes;
}

}  // namespace testsupport
