/*
 * Converts between Windows-1251 bytes and UTF-8 text, and upper-cases UTF-8 so two texts can be
 * compared without regard to case. Bytes 0x80..0xBF go through the 64-entry table, and the others
 * through plain arithmetic. NextCodePoint checks and decodes one UTF-8 sequence, and AppendUtf8
 * writes one code point back. ToCp1251 and UpperCase walk their input with NextCodePoint, while
 * FromCp1251 walks its bytes one at a time.
 */
#include "platform/Codec.h"

#include <array>
#include <cstdint>

namespace platform {
namespace {

// Unicode code points of the bytes 0x80..0xBF; 0 marks the unassigned 0x98.
// 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char32_t ByteToCodePoint(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xC0) return 0x0410 + (b - 0xC0);
  return kHigh[b - 0x80];
}

// Returns -1 for any code point with no byte, and ToCp1251 turns that into "?". Cyrillic is found
// by arithmetic, so U+0430 gives 0xC0 + 0x20 = 0xE0; the table is searched linearly.
int CodePointToByte(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return 0xC0 + static_cast<int>(cp - 0x0410);
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] != 0 && kHigh[i] == cp) return 0x80 + static_cast<int>(i);
  return -1;
}

// Writes at most three bytes. Callers pass only code points below 0x10000, because ByteToCodePoint
// never yields more and UpperCase checks before calling.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at pos; returns false (and skips one byte) when
// malformed: a stray or missing continuation byte, a longer form than the
// code point needs, a surrogate, or a code point above U+10FFFF.
bool NextCodePoint(std::string_view s, std::size_t& pos, char32_t& cp) {
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  const auto b0 = static_cast<unsigned char>(s[pos]);
  // The lead byte gives the length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4. A continuation
  // byte or 0xF8..0xFF gives 0.
  int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  // A sequence cut short by the end of the text is malformed.
  if (len == 0 || pos + len > s.size()) {
    ++pos;
    return false;
  }
  cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (int i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      // Only one byte is skipped, so the byte that broke the sequence is tried again as a lead.
      ++pos;
      return false;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // kLeast rejects longer forms than needed: C0 80 decodes to 0, below 0x80.
  if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return false;
  }
  pos += len;
  return true;
}

}  // namespace

std::string ToCp1251(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp = 0;
    const int b = NextCodePoint(utf8, pos, cp) ? CodePointToByte(cp) : -1;
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

std::string FromCp1251(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const char32_t cp = ByteToCodePoint(static_cast<unsigned char>(c));
    // Only 0x98 maps to 0 in the table, so a real NUL byte stays NUL.
    AppendUtf8(out, cp == 0 && c != 0 ? U'?' : cp);
  }
  return out;
}

std::string UpperCase(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::size_t start = pos;
    char32_t cp = 0;
    if (!NextCodePoint(utf8, pos, cp)) {
      // A malformed byte is copied through unchanged rather than replaced.
      out += utf8[start];
      continue;
    }
    if (cp >= U'a' && cp <= U'z') cp -= 0x20;
    else if (cp >= 0x0430 && cp <= 0x044F) cp -= 0x20;  // а..я
    else if (cp >= 0x0450 && cp <= 0x045F) cp -= 0x50;  // ѐ..џ
    else if (cp == 0x0491) cp = 0x0490;                 // ґ
    // Four-byte characters are copied from the source, since AppendUtf8 cannot write them.
    if (cp < 0x10000) AppendUtf8(out, cp);
    else out.append(utf8.substr(start, pos - start));
  }
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  return UpperCase(a) == UpperCase(b);
}

}  // namespace platform
