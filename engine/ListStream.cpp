/*
 * Writes and reads the stream of a list file. Writing converts the text to Windows-1251, scrambles
 * it and stores it as one string in the shortest form its bytes allow; reading checks the frame,
 * takes the body, undoes the UTF-8 form if used, applies Scramble and converts back to UTF-8. A
 * body with any byte of 128 or above goes through the UTF-8 form, where the unassigned byte is
 * carried on its own.
 */
#include "engine/ListStream.h"

#include <algorithm>
#include <cstdint>

#include "engine/BinaryIo.h"
#include "engine/Scramble.h"
#include "platform/Codec.h"

namespace qen {
namespace {

constexpr uint8_t kValList = 1;
constexpr uint8_t kValNull = 0;
constexpr uint8_t kValString = 6;
constexpr uint8_t kValLString = 12;
constexpr uint8_t kValUtf8String = 20;

// The one byte that Windows-1251 leaves unassigned stands for U+0098 in the
// UTF-8 form, so that any scrambled byte survives the round trip.
constexpr char kUnassigned = '\x98';
constexpr std::string_view kUnassignedUtf8 = "\xC2\x98";

// Splits at each unassigned byte and converts only the runs between, putting U+0098 in place of
// each. For example "A\x98B" gives "A", then "\xC2\x98", then "B".
std::string BytesToUtf8(std::string_view bytes) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t pos; (pos = bytes.find(kUnassigned, start)) != std::string_view::npos; start = pos + 1) {
    out += platform::FromCp1251(bytes.substr(start, pos - start));
    out += kUnassignedUtf8;
  }
  return out + platform::FromCp1251(bytes.substr(start));
}

// The reverse split: runs between the two-byte U+0098 sequences go through ToCp1251, and each
// sequence becomes the single unassigned byte again.
std::string Utf8ToBytes(std::string_view utf8) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t pos; (pos = utf8.find(kUnassignedUtf8, start)) != std::string_view::npos;
       start = pos + kUnassignedUtf8.size()) {
    out += platform::ToCp1251(utf8.substr(start, pos - start));
    out += kUnassigned;
  }
  return out + platform::ToCp1251(utf8.substr(start));
}

}  // namespace

std::string WriteListStream(std::string_view text) {
  const std::string bytes = Scramble(platform::ToCp1251(text));
  TBinWriter w;
  w.U8(kValList);
  // The check is made on the scrambled bytes, since those are what is stored.
  const bool plain = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uint8_t>(c) < 128; });
  // A plain body of 200 bytes takes form 6; one of 300 bytes takes form 12 with a 4-byte length.
  if (plain && bytes.size() <= 255) {
    w.U8(kValString);
    w.U8(static_cast<uint8_t>(bytes.size()));
    w.Raw(bytes);
  } else if (plain) {
    w.U8(kValLString);
    w.I32(static_cast<int32_t>(bytes.size()));
    w.Raw(bytes);
  } else {
    // The length stored is that of the UTF-8 string, which is longer than the byte count when any
    // byte is 128 or above.
    const std::string utf8 = BytesToUtf8(bytes);
    w.U8(kValUtf8String);
    w.I32(static_cast<int32_t>(utf8.size()));
    w.Raw(utf8);
  }
  w.U8(kValNull);
  return w.Bytes;
}

std::optional<std::string> ReadListStream(std::string_view bytes) {
  TBinReader r(bytes);
  uint8_t begin = 0, form = 0;
  // Only the list-begin byte is checked; the closing 0 is not read.
  if (!r.U8(begin) || begin != kValList || !r.U8(form)) return std::nullopt;
  std::size_t length = 0;
  if (form == kValString) {
    uint8_t n = 0;
    if (!r.U8(n)) return std::nullopt;
    length = n;
  } else if (form == kValLString || form == kValUtf8String) {
    int32_t n = 0;
    // A negative length is refused here; a length beyond the bytes left is refused by Raw.
    if (!r.I32(n) || n < 0) return std::nullopt;
    length = static_cast<std::size_t>(n);
  } else {
    return std::nullopt;
  }
  std::string body;
  if (!r.Raw(body, length)) return std::nullopt;
  // The UTF-8 form is turned back into bytes first, because the writer scrambled before
  // converting.
  if (form == kValUtf8String) body = Utf8ToBytes(body);
  return platform::FromCp1251(Scramble(body));
}

}  // namespace qen
