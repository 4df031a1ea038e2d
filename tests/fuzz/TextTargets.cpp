// The helpers every text passes through: numbers and words, the Windows-1251
// codec and the mapping of Windows paths.
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/WordHelpers.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "tests/fuzz/Targets.h"

namespace fuzz {
namespace {

// What a format writes reads back, and the value read back writes the same
// text again: a value written and read back is the value written.
void CheckWritten(double v, char sep) {
  for (const int precision : {12, 15}) {
    const std::string text = platform::FormatGeneral(v, precision, sep);
    CheckNoInfNan(text, "the general format");
    const auto back = platform::ParseReal(text, sep);
    Check(back.has_value(), "the general format wrote a number that does not read back");
    Check(platform::FormatGeneral(*back, precision, sep) == text, "a value read back writes another text");
  }
  for (const int decimals : {0, 2, 3}) {
    const std::string text = platform::FormatFixed(v, decimals, sep);
    CheckNoInfNan(text, "the fixed format");
    Check(platform::ParseReal(text, sep).has_value(), "the fixed format wrote a number that does not read back");
  }
}

}  // namespace

int Numbers(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char sep = (data[0] & 1) != 0 ? '.' : ',';
  platform::SetSystemDecimalSeparator(sep);
  if (size >= 9) {
    uint64_t bits = 0;
    std::memcpy(&bits, data + 1, sizeof bits);
    CheckWritten(std::bit_cast<double>(bits), sep);
  }
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (const char s : {',', '.'})
    if (const auto v = platform::ParseReal(text, s)) CheckWritten(*v, s);
  platform::ParseInt(text);
  StrToFloatWithDefault(text, 0);
  const int first = data[0] >> 4;
  const int count = (data[0] >> 1) & 7;
  for (const char delimiter : {' ', ';', ','}) {
    const std::string words = ExtractFields(text, first, count, delimiter);
    Check(words.size() <= text.size(), "the words are longer than their text");
    int pos = 1;
    SkipWords(count, pos, text, delimiter);
    Check(pos >= 1 && pos <= static_cast<int>(text.size()) + 1, "a word skip went past the end");
  }
  return 0;
}

int Codec(const uint8_t* data, std::size_t size) {
  Sandbox();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Windows-1251 bytes come back as they were, but for its one unassigned byte.
  const std::string utf8 = platform::FromCp1251(bytes);
  std::string expected = bytes;
  for (char& c : expected)
    if (static_cast<uint8_t>(c) == 0x98) c = '?';
  Check(platform::ToCp1251(utf8) == expected, "a Windows-1251 text does not come back through UTF-8");
  // Any text, valid UTF-8 or not, gives one Windows-1251 byte per character.
  const std::string cp = platform::ToCp1251(bytes);
  Check(cp.size() <= bytes.size(), "the Windows-1251 form is longer than its UTF-8 text");
  Check(platform::SameText(platform::UpperCase(utf8), utf8), "a text differs from its upper case");
  // A drive path stays below its drive's folder.
  const std::string mapped = platform::MapPath(bytes);
  if (bytes.size() >= 2 && std::isalpha(static_cast<unsigned char>(bytes[0])) && bytes[1] == ':') {
    const std::string root = platform::QenRoot() + "/";
    Check(mapped.compare(0, root.size(), root) == 0, "a drive path left the drive folders");
    Check(mapped.find("/../") == std::string::npos, "a drive path climbs");
  }
  return 0;
}

}  // namespace fuzz
