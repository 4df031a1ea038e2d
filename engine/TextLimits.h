#pragma once
// Limits that no station reaches, so that no command and no file makes the
// engine's work or its files grow without bound: a line of the folder or
// alias list, the lines of either, the size of any list file, and of any
// other stored file (the largest rings the engine builds take about 1.1 MB).
#include <cstddef>
#include <string_view>

#include "platform/StringList.h"

namespace qen {

constexpr std::size_t kMaxTextLine = 1024;  // characters
constexpr int kMaxTextLines = 1000;
constexpr std::size_t kMaxListFileBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxStoredFileBytes = std::size_t{4} << 20;

// Characters of a UTF-8 text (each one byte in Windows-1251).
inline std::size_t CharCount(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

inline bool TextLineFits(std::string_view line) { return CharCount(line) <= kMaxTextLine; }

// A folder or alias list within both limits.
inline bool TextListFits(const platform::TStringList& list) {
  if (list.Count() > kMaxTextLines) return false;
  for (const std::string& line : list.Lines())
    if (!TextLineFits(line)) return false;
  return true;
}

}  // namespace qen
