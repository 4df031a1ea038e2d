#include "platform/Numbers.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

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

// The digits of a general-format text: at most 18 of them, no trailing zero,
// value = 0.d1d2d3... x 10^exponent.
struct GeneralDigits {
  char digits[20];
  int count = 0;
  int exponent = 0;
};

// The rule of the general format, done exactly: |value| to 18 significant
// digits (what an 80-bit real holds), then to `precision` with a tie away
// from zero; a carry out of the first digit raises the exponent. Rounded up
// past the largest double the text would not read back, so then the digits
// beyond `precision` are cut off instead.
GeneralDigits ExactGeneralDigits(double value, int precision) {
  const Decimal d18 = ToDecimal(value, 18);
  const auto keep = std::min(static_cast<std::size_t>(precision), d18.digits.size());
  std::string digits = d18.digits.substr(0, keep);
  int exponent = d18.exponent;
  if (keep < d18.digits.size() && d18.digits[keep] >= '5') {
    std::size_t i = keep;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i > 0) {
      ++digits[i - 1];
    } else {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    }
    if (exponent >= std::numeric_limits<double>::max_exponent10 + 1) {
      const std::string text = "0." + digits + "e" + std::to_string(exponent);
      double back = 0;
      const auto res = std::from_chars(text.data(), text.data() + text.size(), back);
      if (res.ec == std::errc::result_out_of_range || std::isinf(back)) {
        digits = d18.digits.substr(0, keep);
        exponent = d18.exponent;
      }
    }
  }
  GeneralDigits g;
  g.count = static_cast<int>(digits.size());
  g.exponent = exponent;
  digits.copy(g.digits, digits.size());
  return g;
}

constexpr uint64_t kPow10[] = {1ull,
                               10ull,
                               100ull,
                               1000ull,
                               10000ull,
                               100000ull,
                               1000000ull,
                               10000000ull,
                               100000000ull,
                               1000000000ull,
                               10000000000ull,
                               100000000000ull,
                               1000000000000ull,
                               10000000000000ull,
                               100000000000000ull,
                               1000000000000000ull,
                               10000000000000000ull,
                               100000000000000000ull,
                               1000000000000000000ull};

constexpr auto kPow5 = [] {
  std::array<uint64_t, 24> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
  return p;
}();

constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The kCount digits of `value` (below 10^kCount), leading zeros included.
// Eight digits at a time in 32 bits, so that the parts do not wait on each
// other, two at a time from a table.
template <int kCount>
void WriteDigits(char* at, uint64_t value) {
  if constexpr (kCount > 8) {
    WriteDigits<kCount - 8>(at, value / kPow10[8]);
    WriteDigits<8>(at + kCount - 8, value % kPow10[8]);
  } else {
    auto v = static_cast<uint32_t>(value);
    for (int i = kCount; i >= 2; i -= 2) {
      std::memcpy(at + i - 2, kDigitPairs.data() + 2 * (v % 100), 2);
      v /= 100;
    }
    if constexpr (kCount % 2 != 0) at[0] = static_cast<char>('0' + v);
  }
}

// The same digits straight from the binary form, for the magnitudes of
// fixed notation (1e-5 up to 1e17): mantissa x 2^e x 10^s, with 10^s = 5^s
// x 2^s, is a 128-bit integer shifted by a power of two, so the 18-digit
// integer and its remainder come out exact, rounded half to even as a
// correct conversion rounds. Then the tie away from zero at `precision`.
template <int kPrecision>
bool FixedRangeDigits(double magnitude, GeneralDigits& g) {
  using u128 = unsigned __int128;
  if (!(magnitude >= 1e-5 && magnitude < 1e17)) return false;
  uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const uint64_t mantissa = (bits & ((1ull << 52) - 1)) | (1ull << 52);
  const int e2 = static_cast<int>(bits >> 52) - 1075;  // magnitude = mantissa x 2^e2
  // 10^k <= magnitude < 10^(k+1) for k this or the next one.
  int k = ((e2 + 52) * 78913) >> 18;  // floor((e2 + 52) log10 2)
  uint64_t d18 = 0;
  for (;; ++k) {
    const int scale = 17 - k;  // 1..23 in this range
    const u128 scaled = static_cast<u128>(mantissa) * kPow5[scale];
    const int shift = e2 + scale;
    u128 whole = shift >= 0 ? scaled << shift : scaled >> -shift;
    if (whole >= kPow10[18]) continue;
    if (shift < 0) {
      const u128 rest = scaled & ((static_cast<u128>(1) << -shift) - 1);
      const u128 half = static_cast<u128>(1) << (-shift - 1);
      if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
    }
    d18 = static_cast<uint64_t>(whole);
    break;
  }
  if (d18 == kPow10[18]) d18 = kPow10[17], ++k;
  constexpr int keep = std::min(kPrecision, 18);
  uint64_t head = d18 / kPow10[18 - keep];
  if constexpr (keep < 18)
    if (d18 % kPow10[18 - keep] >= 5 * kPow10[17 - keep]) ++head;
  if (head == kPow10[keep]) head = kPow10[keep - 1], ++k;
  g.exponent = k + 1;
  g.count = keep;
  WriteDigits<keep>(g.digits, head);
  return true;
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

char* WriteGeneral(char* at, double value, int precision, char separator) {
  value = Writable(value);
  if (value == 0) {
    *at = '0';
    return at + 1;
  }
  GeneralDigits d;
  // The precisions the program writes, each with its own constants.
  const auto fixedRange = [&]<int... kP>(std::integer_sequence<int, kP...>) {
    return ((precision == kP && FixedRangeDigits<kP>(std::fabs(value), d)) || ...);
  };
  if (!fixedRange(std::integer_sequence<int, 5, 12, 15>{})) d = ExactGeneralDigits(value, precision);
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  if (value < 0) *at++ = '-';
  const auto digits = [&](int from, int to) {
    std::memcpy(at, d.digits + from, static_cast<std::size_t>(to - from));
    at += to - from;
  };
  if (d.exponent > precision || d.exponent < -4) {
    *at++ = d.digits[0];
    if (d.count > 1) {
      *at++ = separator;
      digits(1, d.count);
    }
    *at++ = 'E';
    at = std::to_chars(at, at + 8, d.exponent - 1).ptr;
  } else if (d.exponent <= 0) {
    *at++ = '0';
    *at++ = separator;
    at = std::fill_n(at, -d.exponent, '0');
    digits(0, d.count);
  } else if (d.count <= d.exponent) {
    digits(0, d.count);
    at = std::fill_n(at, d.exponent - d.count, '0');
  } else {
    digits(0, d.exponent);
    *at++ = separator;
    digits(d.exponent, d.count);
  }
  return at;
}

void AppendGeneral(std::string& out, double value, int precision, char separator) {
  char buf[kGeneralChars];
  out.append(buf, WriteGeneral(buf, value, precision, separator));
}

std::string FormatGeneral(double value, int precision, char separator) {
  char buf[kGeneralChars];
  return std::string(buf, WriteGeneral(buf, value, precision, separator));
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
