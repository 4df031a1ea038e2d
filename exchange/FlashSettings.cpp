/*
 * Reads the site's FLASH settings from tpFlash.cfg and decodes module designation texts with the
 * table they hold. LoadSettings refuses a missing, unreadable or group/other-accessible file, then
 * trims each line, skips blank and ";" lines and passes the rest to ReadLine. ReadLine sets one
 * bit of `seen` for each of the four required entries: both mask sets and both codes. Loading
 * succeeds only when all four bits are set. GetTyp applies the designation rules in a fixed order,
 * and Designation and Version both build on its result.
 */
#include "exchange/FlashSettings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"

namespace flash {

namespace {

// Length of both access codes, of an Rtd designation and of a designation decoded by the Long
// rule.
constexpr size_t kCodeChars = 8;
constexpr size_t kPrefixChars = 3;
constexpr size_t kModelChars = 5;

// True only for exactly `count` ASCII digits, so "7" fails a count of 2 instead of being padded.
bool Digits(std::string_view s, size_t count) {
  return s.size() == count && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Splits on blanks and tabs and drops empty words, so " $A5\t$5A  $3C" gives three words; min
// turns the npos of a last word into the text's end.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = text.find_first_not_of(" \t", pos);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(text.find_first_of(" \t", start), text.size());
    words.emplace_back(text.substr(start, end - start));
    pos = end;
  }
  return words;
}

// Anything other than three words, or a word that platform::ParseInt rejects or that falls outside
// 0..255, refuses the whole line.
std::optional<TMasks> Masks(std::string_view value) {
  const std::vector<std::string> words = Words(value);
  if (words.size() != kCopies) return std::nullopt;
  TMasks masks{};
  for (size_t i = 0; i < words.size(); ++i) {
    const std::optional<int32_t> b = platform::ParseInt(words[i]);
    if (!b || *b < 0 || *b > 0xFF) return std::nullopt;
    masks[i] = static_cast<uint8_t>(*b);
  }
  return masks;
}

// "<key digits> <type code>" with a key of `count` digits.
bool TypeEntry(std::string_view value, size_t count, std::map<std::string, int32_t>& table) {
  // A count of 0 skips the key check. A repeated key overwrites the earlier entry, so the last
  // line in the file wins.
  const std::vector<std::string> words = Words(value);
  if (words.size() != 2 || (count != 0 && !Digits(words[0], count))) return false;
  const std::optional<int32_t> code = platform::ParseInt(words[1]);
  if (!code) return false;
  table[words[0]] = *code;
  return true;
}

// One "name=value" line into the settings; false when it is not one.
bool ReadLine(std::string_view line, TSettings& s, unsigned& seen) {
  // Splits at the first '=', so a value may itself contain '='. LoadSettings has already trimmed
  // the line's outer ends, so only the blanks around the '=' are left to remove here.
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  std::string_view name = line.substr(0, eq);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  std::string_view value = line.substr(eq + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  const auto is = [&](const char* key) { return platform::SameText(name, key); };
  TDesignationTable& d = s.Designations;
  // Repeating an entry replaces the earlier value and sets the same `seen` bit again.
  if (is("TextMasks") || is("DividerMasks")) {
    const std::optional<TMasks> masks = Masks(value);
    if (!masks) return false;
    (is("TextMasks") ? s.TextMasks : s.DividerMasks) = *masks;
    seen |= is("TextMasks") ? 1u : 2u;
    return true;
  }
  if (is("PassportCode") || is("SerialCode")) {
    // A code must be exactly 8 bytes with no blank or tab inside. It is kept as the raw
    // Windows-1251 bytes for SameCode.
    if (value.size() != kCodeChars || value.find_first_of(" \t") != std::string_view::npos) return false;
    (is("PassportCode") ? s.PassportCode : s.SerialCode) = std::string(value);
    seen |= is("PassportCode") ? 4u : 8u;
    return true;
  }
  if (is("LinePrefix")) {
    // Three characters accepted by std::isalpha in the current locale.
    if (value.size() != kPrefixChars ||
        !std::all_of(value.begin(), value.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
      return false;
    d.LinePrefix = std::string(value);
    return true;
  }
  if (is("DesignationPrefix")) {
    // Converted to UTF-8 here because Designation prepends it to UTF-8 output.
    d.DesignationPrefix = platform::FromCp1251(value);
    return true;
  }
  if (is("ShortDigit")) {
    if (!Digits(value, 1)) return false;
    d.ShortDigit = value[0];
    return true;
  }
  if (is("Rtd")) {
    const std::vector<std::string> words = Words(value);
    // The key may be any 8 characters, which is why TypeEntry gets count 0 and checks no digits.
    return words.size() == 2 && words[0].size() == kCodeChars && TypeEntry(value, 0, d.Own);
  }
  if (is("Short")) return TypeEntry(value, 2, d.Short);
  if (is("Long")) return TypeEntry(value, 4, d.Long);
  if (is("Model")) {
    std::map<std::string, int32_t> entry;
    if (!TypeEntry(value, kModelChars, entry)) return false;
    // std::stoi turns the five digits into a number, so "07191" is stored under 7191; this matches
    // GetTyp, which looks the first five characters up as a number.
    d.Model[std::stoi(entry.begin()->first)] = entry.begin()->second;
    return true;
  }
  // An unknown name counts as an error and refuses the whole file.
  return false;
}

}  // namespace

TSettingsLoad LoadSettings(const std::string& cfgPath) {
  const std::string name = cfgPath + kSettingsFile;
  const std::string path = platform::MapPath(name);
  TSettingsLoad load;
  struct stat st {};
  std::string bytes;
  // A failed stat and a failed read give the same "not set" message.
  if (::stat(path.c_str(), &st) != 0 || platform::ReadFileWhole(path, bytes) != 0) {
    load.Problem = "Настройки FLASH не заданы: " + name;
    return load;
  }
  // Any read or write permission for group or others refuses the file, even when every line is
  // valid.
  if ((st.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0) {
    load.Problem = "Настройки FLASH не приняты: файл доступен другим пользователям: " + name;
    return load;
  }
  TSettings s;
  unsigned seen = 0;
  size_t start = 0;
  // lineNo also counts blank and comment lines, so the reported number is the line's place in the
  // file.
  for (int lineNo = 1; start < bytes.size(); ++lineNo) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line = std::string_view(bytes).substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() == ';') continue;
    // The first bad line stops the load, and no partial settings are returned.
    if (!ReadLine(line, s, seen)) {
      load.Problem = "Настройки FLASH не приняты: ошибка в строке " + std::to_string(lineNo) + ": " + name;
      return load;
    }
  }
  // 15 means bits 1, 2, 4 and 8: both mask sets and both codes. Designation entries are optional.
  if (seen != 15u) {
    load.Problem = "Настройки FLASH не приняты: нет масок или кодов доступа: " + name;
    return load;
  }
  load.Settings = std::move(s);
  return load;
}

bool SameCode(std::string_view given, std::string_view code) {
  // A length mismatch is recorded up front, but the loop still runs over every byte of `code`.
  // Missing bytes of `given` count as 0, and differences are OR-ed together with no early exit.
  unsigned diff = given.size() == code.size() ? 0u : 1u;
  for (size_t i = 0; i < code.size(); ++i) {
    const unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    diff |= g ^ static_cast<unsigned char>(code[i]);
  }
  // An empty code never matches, not even an empty `given`.
  return diff == 0 && !code.empty();
}

// ---- Designations -----------------------------------------------------------

int32_t TDesignationTable::GetTyp(std::string_view utf8) const {
  // Converted to single-byte Windows-1251, so the positions below count characters.
  const std::string t = platform::ToCp1251(utf8);
  if (t.size() <= 4) return -1;
  if (t.size() == kCodeChars) {
    if (const auto own = Own.find(t); own != Own.end()) return own->second;
  }
  const bool prefixed = !LinePrefix.empty() && t.starts_with(LinePrefix);
  // Seven characters: prefix, any character, ShortDigit, then the pair looked up. For example,
  // "ABCx319" with ShortDigit '3' looks up "19". An unknown pair returns -1 and does not fall
  // through to the Model rule.
  if (prefixed && t.size() == 7 && ShortDigit && t[4] == *ShortDigit) {
    const auto pair = Short.find(t.substr(5, 2));
    return pair != Short.end() ? pair->second : -1;
  }
  if (prefixed && t.size() == kCodeChars) {
    // Characters 5..8 form the group, so "ABCx7191" looks up "7191". An unknown group also ends
    // the search at -1.
    const auto group = Long.find(t.substr(4, 4));
    return group != Long.end() ? group->second : -1;
  }
  const std::string first = t.substr(0, kModelChars);
  if (first.find(' ') != std::string::npos) return -1;
  const std::optional<int32_t> number = platform::ParseInt(first);
  // A text beginning with '$' is refused whatever ParseInt makes of it, so Model keys only come
  // from plain digits.
  if (!number || first.front() == '$') return -1;
  const auto model = Model.find(*number);
  return model != Model.end() ? model->second : -1;
}

std::string TDesignationTable::Designation(std::string_view utf8) const {
  const int32_t type = GetTyp(utf8);
  if (type == -1) return "?";
  if (type >= 1000) return std::string(utf8);
  const std::string t = platform::ToCp1251(utf8);
  // Characters 1..3, a point, then characters 4..6: "71911A02" gives DesignationPrefix +
  // "719.11A".
  return DesignationPrefix + platform::FromCp1251(t.substr(0, 3) + "." + t.substr(3, 3));
}

std::string TDesignationTable::Version(std::string_view utf8) const {
  const int32_t type = GetTyp(utf8);
  // Only types above 1000 give "?", so type 1000 still gets characters 7 and 8 here.
  if (type == -1 || type > 1000) return "?";
  const std::string t = platform::ToCp1251(utf8);
  // Characters 7 and 8. A 7-character text yields only one character, and a text of 6 or fewer
  // yields an empty string.
  return platform::FromCp1251(t.size() > 6 ? t.substr(6, 2) : std::string());
}

}  // namespace flash
