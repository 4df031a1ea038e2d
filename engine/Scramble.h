#pragma once
// The scramble of the alarm list and change-log files: every byte combined by
// exclusive or with one fixed byte; unscrambling is the same operation. The
// byte is a control character that no typed text holds, so no scrambled text
// byte is ever zero. Every program that reads these files uses this byte.
#include <cstdint>
#include <string>
#include <string_view>

namespace qen {

inline constexpr uint8_t kScrambleByte = 0x1B;

inline std::string Scramble(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) c = static_cast<char>(static_cast<uint8_t>(c) ^ kScrambleByte);
  return out;
}

}  // namespace qen
