#include "platform/Numbers.h"

#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace platform {
namespace {

std::atomic<char> g_separator{0};

// Decimal digits and decimal exponent of |value| rounded to `digits`
// significant digits: value = 0.d1d2d3... x 10^exponent.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal ToDecimal(double value, int digits) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, digits - 1);
  std::string text(buf, res.ptr);
  const std::size_t e = text.find('e');
  Decimal d;
  for (std::size_t i = 0; i < e; ++i)
    if (text[i] != '.') d.digits += text[i];
  d.exponent = std::atoi(text.c_str() + e + 1) + 1;
  return d;
}

// |value| to `precision` significant digits as the fixed format rounds:
// 18 significant digits first (what an 80-bit real holds), then a tie away
// from zero. A carry out of the first digit raises the exponent.
Decimal RoundedDecimal(double value, int precision) {
  Decimal d = ToDecimal(value, 18);
  const auto keep = static_cast<std::size_t>(precision);
  if (keep >= d.digits.size()) return d;
  const bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (!up) return d;
  std::size_t i = keep;
  while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
  if (i > 0) {
    ++d.digits[i - 1];
  } else {
    d.digits.insert(d.digits.begin(), '1');
    d.digits.pop_back();
    ++d.exponent;
  }
  return d;
}

// |value| to `precision` significant digits, the rest cut off.
Decimal TruncatedDecimal(double value, int precision) {
  Decimal d = ToDecimal(value, 18);
  if (static_cast<std::size_t>(precision) < d.digits.size()) d.digits.resize(static_cast<std::size_t>(precision));
  return d;
}

// Whether 0.digits x 10^exponent is beyond the largest double, so that it
// would not read back.
bool BeyondLargest(const Decimal& d) {
  if (d.exponent < std::numeric_limits<double>::max_exponent10 + 1) return false;
  const std::string text = "0." + d.digits + "e" + std::to_string(d.exponent);
  double back = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), back);
  return res.ec == std::errc::result_out_of_range || std::isinf(back);
}

}  // namespace

// No text the program writes ever reads "INF" or "NAN".
double Writable(double value) {
  if (std::isnan(value)) return 0;
  if (std::isinf(value)) return std::copysign(std::numeric_limits<double>::max(), value);
  return value;
}

char LocaleDecimalSeparator() {
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return ',';
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  const char sep = radix != nullptr && (radix[0] == '.' || radix[0] == ',') && radix[1] == 0 ? radix[0] : ',';
  freelocale(loc);
  return sep;
}

char SystemDecimalSeparator() {
  char sep = g_separator.load();
  if (sep == 0) {
    sep = LocaleDecimalSeparator();
    char expected = 0;
    if (!g_separator.compare_exchange_strong(expected, sep)) sep = expected;
  }
  return sep;
}

void SetSystemDecimalSeparator(char separator) { g_separator.store(separator == '.' ? '.' : ','); }

std::string FormatGeneral(double value, int precision, char separator) {
  value = Writable(value);
  if (value == 0) return "0";
  Decimal d = RoundedDecimal(value, precision);
  // Rounded up past the largest double, the text would not read back: it saturates.
  if (BeyondLargest(d)) d = TruncatedDecimal(value, precision);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  std::string out = value < 0 ? "-" : "";
  const int count = static_cast<int>(d.digits.size());
  if (d.exponent > precision || d.exponent < -4) {
    out += d.digits[0];
    if (count > 1) {
      out += separator;
      out.append(d.digits, 1);
    }
    out += 'E';
    out += std::to_string(d.exponent - 1);
  } else if (d.exponent <= 0) {
    out += '0';
    out += separator;
    out.append(static_cast<std::size_t>(-d.exponent), '0');
    out += d.digits;
  } else {
    if (count <= d.exponent) {
      out += d.digits;
      out.append(static_cast<std::size_t>(d.exponent - count), '0');
    } else {
      out.append(d.digits, 0, static_cast<std::size_t>(d.exponent));
      out += separator;
      out.append(d.digits, static_cast<std::size_t>(d.exponent));
    }
  }
  return out;
}

std::string FormatFixed(double value, int decimals, char separator) {
  value = Writable(value);
  // 18 significant digits first (what an 80-bit real holds), then the tie rule.
  std::string digits;
  int exponent = 0;
  if (value != 0) {
    const Decimal d = ToDecimal(value, 18);
    digits = d.digits;
    exponent = d.exponent;
  }
  // Integer digits + decimals kept; the rest decides the rounding.
  const int keep = exponent + decimals;
  std::string kept;
  if (keep > 0) {
    kept = digits.substr(0, static_cast<std::size_t>(std::min<int>(keep, static_cast<int>(digits.size()))));
    kept.append(static_cast<std::size_t>(std::max<int>(0, keep - static_cast<int>(kept.size()))), '0');
  }
  const bool roundUp = keep >= 0 && keep < static_cast<int>(digits.size()) && digits[static_cast<std::size_t>(keep)] >= '5';
  if (roundUp) {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) ++kept[static_cast<std::size_t>(i)];
    else kept.insert(kept.begin(), '1');
  }
  // kept now holds all digits down to 10^-decimals; pad so there is one integer digit.
  if (static_cast<int>(kept.size()) < decimals + 1)
    kept.insert(0, static_cast<std::size_t>(decimals + 1 - static_cast<int>(kept.size())), '0');
  const std::size_t intLen = kept.size() - static_cast<std::size_t>(decimals);
  std::string out;
  if (value < 0 && kept.find_first_not_of('0') != std::string::npos) out += '-';
  out.append(kept, 0, intLen);
  if (decimals > 0) {
    out += separator;
    out.append(kept, intLen);
  }
  return out;
}

int64_t RoundHalfEven(double value) {
  // A value beyond the integer range (a damaged file, an overflowed result)
  // saturates instead of converting with undefined behaviour; NaN gives 0.
  constexpr double kLimit = 9223372036854775807.0;  // 2^63
  if (std::isnan(value)) return 0;
  if (value >= kLimit) return std::numeric_limits<int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(std::nearbyint(value));
}

std::optional<double> ParseReal(std::string_view text, char separator) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  std::string canon;
  std::size_t i = b;
  if (i < e && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') canon += '-';
    ++i;
  }
  int mantissaDigits = 0;
  while (i < e && text[i] >= '0' && text[i] <= '9') canon += text[i++], ++mantissaDigits;
  if (i < e && text[i] == separator) {
    canon += '.';
    ++i;
    while (i < e && text[i] >= '0' && text[i] <= '9') canon += text[i++], ++mantissaDigits;
  }
  if (mantissaDigits == 0) return std::nullopt;
  if (i < e && (text[i] == 'e' || text[i] == 'E')) {
    canon += 'e';
    ++i;
    if (i < e && (text[i] == '+' || text[i] == '-')) canon += text[i++];
    int expDigits = 0;
    while (i < e && text[i] >= '0' && text[i] <= '9') canon += text[i++], ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != e) return std::nullopt;
  double value = 0;
  const auto res = std::from_chars(canon.data(), canon.data() + canon.size(), value);
  if (res.ec == std::errc::result_out_of_range) {
    // Too small for a double is zero; too large is a failure.
    const std::size_t ePos = canon.find('e');
    if (ePos != std::string::npos && canon[ePos + 1] == '-') return canon[0] == '-' ? -0.0 : 0.0;
    return std::nullopt;
  }
  if (res.ec != std::errc() || res.ptr != canon.data() + canon.size()) return std::nullopt;
  return value;
}

std::optional<int32_t> ParseInt(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  bool negative = false;
  if (b < e && (text[b] == '+' || text[b] == '-')) negative = text[b++] == '-';
  int base = 10;
  if (b < e && text[b] == '$') {
    base = 16;
    ++b;
  }
  if (b == e) return std::nullopt;
  uint64_t v = 0;
  const auto res = std::from_chars(text.data() + b, text.data() + e, v, base);
  if (res.ec != std::errc() || res.ptr != text.data() + e) return std::nullopt;
  if (base == 16) {
    if (v > 0xFFFFFFFFull) return std::nullopt;
    // A hexadecimal word is the 32-bit pattern itself; its negation wraps.
    const auto bits = static_cast<uint32_t>(v);
    return static_cast<int32_t>(negative ? 0u - bits : bits);
  }
  if (v > (negative ? 2147483648ull : 2147483647ull)) return std::nullopt;
  return static_cast<int32_t>(negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
}

}  // namespace platform
