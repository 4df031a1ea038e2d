/*
 * Converts module FLASH service values between numbers and the bytes or fixed-width text their
 * cells hold, and names sensor curves and module type codes. Cell payloads split a 12-bit cell
 * number into its high nibble and low byte. Baud rates are stored as their index in a fixed table,
 * and passport and serial values as right-aligned text of fixed width. A divider is stored as half
 * its value: a 16-bit integer part and four decimal digits, two per byte. Each decoder gives
 * nullopt for input it cannot represent or read.
 */
#include "exchange/FlashCells.h"

#include <algorithm>
#include <cmath>

#include "platform/Codec.h"
#include "platform/Numbers.h"

namespace flash {

namespace {

constexpr uint8_t kReadCell = 16;
constexpr int32_t kRates[] = {1200, 2400, 4800, 9600, 19200};
constexpr int kDividerDigits = 4;

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string WithoutBlanks(std::string_view text) {
  std::string s(text);
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

const char* const kGostNames[] = {"Платина_(W=1,3910)", "Медь_(W=1,4280)", "Платина_(Евро)",
                                  "Платина_(W=1,3850)", "Медь_(W=1,4260)", "Медь_(R0=53_Ом)"};

}  // namespace

// Three bytes: the cell's bits 8..11, its low byte, then the value; bits above 11 are dropped, so
// cell 0x123 with value 7 gives 0x01 0x23 0x07.
std::string WriteCellPayload(uint16_t cell, uint8_t value) {
  return {static_cast<char>((cell >> 8) & 0x0F), static_cast<char>(cell & 0xFF), static_cast<char>(value)};
}

// The same two address bytes as a write, with kReadCell added to the first: cell 0x123 gives 0x11
// 0x23.
std::string ReadCellPayload(uint16_t cell) {
  return {static_cast<char>(kReadCell + ((cell >> 8) & 0x0F)), static_cast<char>(cell & 0xFF)};
}

// Only an exact listed rate has a code: 9600 gives 3, 9601 gives nullopt.
std::optional<uint8_t> BaudCode(int32_t rate) {
  const auto* it = std::find(std::begin(kRates), std::end(kRates), rate);
  if (it == std::end(kRates)) return std::nullopt;
  return static_cast<uint8_t>(it - std::begin(kRates));
}

// Codes 0..4 only; any larger code gives nullopt.
std::optional<int32_t> BaudOfCode(uint8_t code) {
  if (code >= std::size(kRates)) return std::nullopt;
  return kRates[code];
}

// Longer text is cut to length, keeping its start; shorter text is padded with blanks in front, so
// "42" at length 5 becomes "   42".
std::string FitText(std::string_view cp1251, size_t length) {
  if (cp1251.size() >= length) return std::string(cp1251.substr(0, length));
  return std::string(length - cp1251.size(), ' ') + std::string(cp1251);
}

// The value is narrowed to float first, so the text carries float precision, written with the
// given separator.
std::string PassportText(double value, char separator) {
  return FitText(platform::FormatG15(static_cast<float>(value), separator), kPassportChars);
}

std::optional<double> PassportValue(std::string_view cp1251) {
  std::string text(TrimBlanks(cp1251));
  // A module set up at a station with the other decimal mark reads alike.
  std::replace(text.begin(), text.end(), ',', '.');
  if (text.empty()) return std::nullopt;
  // Commas were already turned into points, so parsing always uses the point.
  const std::optional<double> value = platform::ParseReal(text, '.');
  // A double beyond float range is refused, and the result is rounded to float, matching what
  // PassportText writes.
  if (!value || !std::isfinite(static_cast<float>(*value))) return std::nullopt;
  return static_cast<float>(*value);
}

std::string SerialText(int32_t value) { return FitText(std::to_string(value), kSerialChars); }

std::optional<int32_t> SerialValue(std::string_view cp1251) {
  const std::string_view text = TrimBlanks(cp1251);
  // Decimal digits only: a "$" would read as hexadecimal.
  if (text.empty() || text.front() == '$') return std::nullopt;
  return platform::ParseInt(text);
}

// The divider 3 gives half 1.5, text "1.5", whole 1, digits "5000", bytes 0x00 0x01 0x50 0x00;
// zero, negative, NaN and infinite values give nullopt.
std::optional<TDividerBytes> DividerBytes(double value) {
  const float half = static_cast<float>(value) / 2;
  if (!(half > 0) || !std::isfinite(half)) return std::nullopt;
  // The general format with a point: the integer part and the digits after it.
  const std::string text = platform::FormatG15(half, '.');
  int64_t whole = 0;
  std::string digits;
  if (text.find('E') != std::string::npos) {
    // Exponent form: above 1e15 (too large anyway) or below 1e-5 (no digits).
    if (half >= 1) return std::nullopt;
  } else {
    const size_t point = text.find('.');
    // Without a point, substr(0, npos) takes the whole text as the integer part.
    whole = std::stoll(text.substr(0, point));
    // Digits beyond the fourth are cut, not rounded.
    if (point != std::string::npos) digits = text.substr(point + 1, kDividerDigits);
  }
  // The integer part must fit the two high bytes.
  if (whole > 0xFFFF) return std::nullopt;
  digits.resize(kDividerDigits, '0');
  const auto digit = [&](int i) { return static_cast<uint8_t>(digits[static_cast<size_t>(i)] - '0'); };
  return TDividerBytes{static_cast<uint8_t>(whole >> 8), static_cast<uint8_t>(whole & 0xFF),
                       static_cast<uint8_t>(digit(0) << 4 | digit(1)), static_cast<uint8_t>(digit(2) << 4 | digit(3))};
}

// Bytes 2 and 3 hold four decimal digits, high nibble first; any nibble above 9 makes the bytes
// unreadable. 0x00 0x01 0x50 0x00 gives fraction 5000, half 1.5 and divider 3.
std::optional<double> DividerValue(const TDividerBytes& bytes) {
  int32_t fraction = 0;
  for (size_t i = 2; i < kDividerBytes; ++i) {
    for (int shift : {4, 0}) {
      const int d = (bytes[i] >> shift) & 0x0F;
      if (d > 9) return std::nullopt;
      fraction = fraction * 10 + d;
    }
  }
  // The half is rounded to float before doubling, as DividerBytes narrows it.
  const float half = static_cast<float>((bytes[0] << 8 | bytes[1]) + fraction / 10000.0);
  return 2 * half;
}

// Blanks are removed first, so " 3 " reads as code 3; any other text, the empty one included,
// gives "?".
std::string GostName(std::string_view code) {
  const std::string c = WithoutBlanks(code);
  if (c.size() == 1 && c[0] >= '1' && c[0] <= '6') return kGostNames[c[0] - '1'];
  return "?";
}

// Blanks are removed and points turned into commas so a name written with a point matches the
// table; text matching no name comes back as it is, so a code passes through unchanged.
std::string GostCode(std::string_view name) {
  std::string n = WithoutBlanks(name);
  std::replace(n.begin(), n.end(), '.', ',');
  for (size_t i = 0; i < std::size(kGostNames); ++i)
    if (n == kGostNames[i]) return std::to_string(i + 1);
  return n;
}

std::string TypeDescription(int32_t code) {
  static const char* const kRtd[] = {"ТСП 50П  (W=1.3910)", "ТСП 100П (W=1.3910)", "ТСП 500П (W=1.3910)"};
  static const char* const kSecond[] = {"",
                                        " + 2-й канал 5 мА",
                                        " + 2-й канал 20 мА",
                                        " + 2-й канал 1 В",
                                        " + 2-й канал 5 В",
                                        " + 2-й канал 10 В"};
  static const char* const kOthers[] = {"ТП ТВР ВР (А) -1",
                                        "ТП ТВР ВР (А) -1  3 канала",
                                        "U 0 - 1 В  (3 канала)",
                                        "U 0 - 5 В  (3 канала)",
                                        "U 0 -10 В  (3 канала)",
                                        "I 0 - 5 мА (3 канала)",
                                        "I 0 -20 мА (3 канала)",
                                        "частота + интервал для ТПУ",
                                        "две частоты",
                                        "две частоты с делителями для ЭМС",
                                        "6  входов + 10 выходов",
                                        "8  входов + 8 выходов",
                                        "задатчик тока 0-20 мА",
                                        "задатчик тока 0-5 мА",
                                        "задатчик напряжения  0-5 В",
                                        "задатчик F + T (30-3500 Гц/0.05-1700 сек.)",
                                        "задатчик F + F (30-3500 Гц)",
                                        "задатчик F + T (4-30000 Гц/0.05-1700 сек.)",
                                        "задатчик F + F (4-30000 Гц)"};
  // Codes 1..18 pair one of three base texts, cycling with each code, with one of six suffixes,
  // changing every three codes: 5 gives kRtd[1] with kSecond[1].
  if (code >= 1 && code <= 18) return std::string(kRtd[(code - 1) % 3]) + kSecond[(code - 1) / 3];
  // 19 takes the first entry of kOthers, 37 the last.
  if (code >= 19 && code <= 37) return kOthers[code - 19];
  switch (code) {
    case 1001:
      return "RTD";
    case 1019:
      return "ТП + RTD";
    case 1025:
      return "0-20 мА * 3 канала";
    case 1026:
    case 1027:
    case 1028:
    case 1029:
      // These codes reuse the descriptions of 26..29.
      return TypeDescription(code - 1000);
    default:
      // Any other code has an empty description.
      return {};
  }
}

}  // namespace flash
