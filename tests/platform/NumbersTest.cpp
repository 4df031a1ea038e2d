#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/Numbers.h"

using namespace platform;

namespace {
std::string WithSep(std::string s, char sep) {
  for (char& c : s)
    if (c == ',') c = sep;
  return s;
}
}  // namespace

TEST(Numbers, GeneralFormatTwelveDigits) {
  const struct { double v; const char* text; } cases[] = {
      {0.00005, "0,00005"},
      {0.00001, "0,00001"},
      {0.0000099, "9,9E-6"},
      {1234567890123.0, "1,23456789012E12"},
      {123456789012.0, "123456789012"},
      {-2.50, "-2,5"},
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {100.0, "100"},
      {0.1, "0,1"},
      {1.0 / 3.0, "0,333333333333"},
      {2.0 / 3.0, "0,666666666667"},
      {999999999999.5, "1E12"},
      {1e20, "1E20"},
      {-1.5e-7, "-1,5E-7"},
      {850.123456789012345, "850,123456789"},
      {1900.0, "1900"},
      // Rounded as the fixed format rounds: 18 significant digits first, then
      // a tie away from zero.
      {100000000000.5, "100000000001"},
      {-100000000002.5, "-100000000003"},
      {1234567890125.0, "1,23456789013E12"},
  };
  for (const char sep : {',', '.'})
    for (const auto& c : cases) EXPECT_EQ(FormatG12(c.v, sep), WithSep(c.text, sep)) << c.v;
}

TEST(Numbers, GeneralFormatFifteenDigits) {
  EXPECT_EQ(FormatG15(1.0 / 3.0, ','), "0,333333333333333");
  EXPECT_EQ(FormatG15(0.1, '.'), "0.1");
  EXPECT_EQ(FormatG15(123456789012345.0, '.'), "123456789012345");
  EXPECT_EQ(FormatG15(1234567890123456.0, '.'), "1.23456789012346E15");
}

namespace {

// The general format by its definition, from printf's digits: |value| to 18
// significant digits, those to `precision` with a tie away from zero, the
// digits cut off instead where rounding up would pass the largest double;
// trailing zeros dropped; fixed notation from 0.00001 up while the integer
// digits fit the precision.
std::string ReferenceGeneral(double v, int precision, char sep) {
  if (std::isnan(v)) v = 0;
  if (std::isinf(v)) v = std::copysign(DBL_MAX, v);
  if (v == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17e", std::fabs(v));
  std::string d18 = std::string(1, buf[0]) + std::string(buf + 2, 17);
  int exponent = std::atoi(std::strchr(buf, 'e') + 1) + 1;  // v = 0.d18 x 10^exponent
  std::string digits = d18.substr(0, static_cast<std::size_t>(std::min(precision, 18)));
  if (precision < 18 && d18[static_cast<std::size_t>(precision)] >= '5') {
    std::string up = digits;
    int i = precision - 1;
    for (; i >= 0 && up[static_cast<std::size_t>(i)] == '9'; --i) up[static_cast<std::size_t>(i)] = '0';
    int upExponent = exponent;
    if (i >= 0) {
      ++up[static_cast<std::size_t>(i)];
    } else {
      up = "1" + up.substr(0, up.size() - 1);
      ++upExponent;
    }
    const double back = std::strtod(("0." + up + "e" + std::to_string(upExponent)).c_str(), nullptr);
    if (!std::isinf(back)) digits = up, exponent = upExponent;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = v < 0 ? "-" : "";
  const int count = static_cast<int>(digits.size());
  if (exponent > precision || exponent < -4) {
    out += digits.substr(0, 1);
    if (count > 1) out += sep + digits.substr(1);
    return out + "E" + std::to_string(exponent - 1);
  }
  if (exponent <= 0) return out + "0" + sep + std::string(static_cast<std::size_t>(-exponent), '0') + digits;
  if (count <= exponent) return out + digits + std::string(static_cast<std::size_t>(exponent - count), '0');
  return out + digits.substr(0, static_cast<std::size_t>(exponent)) + sep + digits.substr(static_cast<std::size_t>(exponent));
}

// Values of every kind a text can carry, with the hard ones for rounding.
std::vector<double> AwkwardValues(int precision) {
  std::mt19937_64 rng(20240601u + static_cast<unsigned>(precision));
  std::uniform_int_distribution<uint64_t> bits;
  std::uniform_int_distribution<int> decade(-12, 22);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  auto fromBits = [](uint64_t b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
  };
  std::vector<double> values = {0.0, -0.0, DBL_MAX, -DBL_MAX, std::nextafter(DBL_MAX, 0.0), DBL_MIN, -DBL_MIN,
                                DBL_TRUE_MIN, 1e308, 9.999999999999999e307, 1e-5, 0.99999999999e-5,
                                std::numeric_limits<double>::infinity(), std::nan("")};
  for (int i = 0; i < 8000; ++i) {
    values.push_back(fromBits(bits(rng)));                                   // any bit pattern
    values.push_back(fromBits(bits(rng) & 0x800FFFFFFFFFFFFFull));           // subnormals
    values.push_back(fromBits(bits(rng) | 0x7FE0000000000000ull));           // the largest doubles
    values.push_back(unit(rng) * std::pow(10.0, decade(rng)));               // measured values
    values.push_back(static_cast<double>(static_cast<int64_t>(bits(rng)) >> (bits(rng) % 64)));  // integers
    values.push_back(std::round(unit(rng) * 1e6) / 1000);                    // few decimals
    // A tie of the rounding to `precision` digits, and the doubles beside it.
    char tie[64];
    std::snprintf(tie, sizeof tie, "%s0.%0*llu5e%d", unit(rng) < 0 ? "-" : "", precision,
                  static_cast<unsigned long long>(bits(rng) % 1000000000000000ull) %
                      static_cast<unsigned long long>(std::pow(10.0, precision)),
                  decade(rng));
    const double t = std::strtod(tie, nullptr);
    values.insert(values.end(), {t, std::nextafter(t, 0.0), std::nextafter(t, 1e300), std::nextafter(t, -1e300)});
  }
  return values;
}

}  // namespace

// The writer of long texts gives the same text as the format's definition,
// value for value, in each precision the program writes.
TEST(Numbers, GeneralFormatMatchesItsDefinitionOnAwkwardValues) {
  for (const int precision : {12, 15, 5}) {
    int mismatches = 0;
    for (const double v : AwkwardValues(precision)) {
      const char sep = std::signbit(v) ? '.' : ',';
      const std::string expected = ReferenceGeneral(v, precision, sep);
      std::string appended = "x";
      AppendGeneral(appended, v, precision, sep);
      if (FormatGeneral(v, precision, sep) != expected || appended != "x" + expected) {
        ADD_FAILURE() << "precision " << precision << ": " << std::hexfloat << v << " written "
                      << FormatGeneral(v, precision, sep) << ", expected " << expected;
        if (++mismatches == 10) break;
      }
    }
  }
}

TEST(Numbers, FixedFormats) {
  const struct { double v; int decimals; const char* text; } cases[] = {
      {2.5, 2, "2,50"},      {2.675, 2, "2,67"},   // 2.675 is 2.67499999... in binary
      {0.125, 2, "0,13"},    // a true tie goes away from zero
      {-0.125, 2, "-0,13"},  {2.5, 0, "3"},        {-2.5, 0, "-3"},
      {1234.5678, 3, "1234,568"}, {-0.001, 2, "0,00"}, {0.0, 1, "0,0"},
      {999.999, 2, "1000,00"}, {1e-9, 3, "0,000"},   {12345678.9, 1, "12345678,9"},
  };
  for (const char sep : {',', '.'})
    for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.v, c.decimals, sep), WithSep(c.text, sep)) << c.v;
}

// What the formats write always reads back: values that are no number, and
// values whose rounded digits would pass the largest double, saturate there.
TEST(Numbers, FormatsWriteOnlyNumbersThatReadBack) {
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double v;
    const char* g12;
    const char* g15;
  } cases[] = {
      {kMax, "1,79769313486E308", "1,79769313486231E308"},
      {-kMax, "-1,79769313486E308", "-1,79769313486231E308"},
      {kInf, "1,79769313486E308", "1,79769313486231E308"},
      {-kInf, "-1,79769313486E308", "-1,79769313486231E308"},
      {std::nan(""), "0", "0"},
      {1.7976931348623e308, "1,79769313486E308", "1,7976931348623E308"},
      {9.99999999999999e307, "1E308", "9,99999999999999E307"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatG12(c.v, ','), c.g12) << c.v;
    EXPECT_EQ(FormatG15(c.v, ','), c.g15) << c.v;
  }
  EXPECT_EQ(FormatFixed(std::nan(""), 3, '.'), "0.000");
  EXPECT_EQ(FormatFixed(-kInf, 3, '.'), FormatFixed(-kMax, 3, '.'));
  for (const double v : {kMax, -kMax, kInf, -kInf, std::nextafter(kMax, 0.0), 1e308, -1.5e308, 5e-324}) {
    for (const int precision : {12, 15, 17}) {
      const auto back = ParseReal(FormatGeneral(v, precision, ','), ',');
      ASSERT_TRUE(back.has_value()) << v << " " << precision;
      EXPECT_TRUE(std::isfinite(*back));
    }
    for (const int decimals : {0, 3})
      EXPECT_TRUE(ParseReal(FormatFixed(v, decimals, ','), ',').has_value()) << v << " " << decimals;
  }
}

TEST(Numbers, RoundHalfToEven) {
  const struct { double v; int64_t r; } cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {12.0, 12},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.v), c.r) << c.v;
  EXPECT_EQ(RoundHalfEven(1e300), INT64_MAX);
  EXPECT_EQ(RoundHalfEven(-1e300), INT64_MIN);
  EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
}

TEST(Numbers, StrictRealParsing) {
  const struct { const char* text; char sep; bool ok; double v; } cases[] = {
      {"1,5", ',', true, 1.5},    {"1.5", ',', false, 0},   {"1.5", '.', true, 1.5},
      {"  -2,25  ", ',', true, -2.25}, {"+3", ',', true, 3}, {"1E3", ',', true, 1000},
      {"1,5e-2", ',', true, 0.015}, {",5", ',', true, 0.5}, {"5,", ',', true, 5},
      {"", ',', false, 0},        {"err", ',', false, 0},   {",", ',', false, 0},
      {"1e", ',', false, 0},      {"1 2", ',', false, 0},   {"1e5000", ',', false, 0},
      {"1e-5000", ',', true, 0},  {"1,2,3", ',', false, 0}, {"0x10", ',', false, 0},
  };
  for (const auto& c : cases) {
    const auto r = ParseReal(c.text, c.sep);
    EXPECT_EQ(r.has_value(), c.ok) << c.text;
    if (r && c.ok) {
      EXPECT_DOUBLE_EQ(*r, c.v) << c.text;
    }
  }
}

TEST(Numbers, StrictIntegerParsing) {
  EXPECT_EQ(ParseInt(" 42 "), 42);
  EXPECT_EQ(ParseInt("-7"), -7);
  EXPECT_EQ(ParseInt("$FF"), 255);
  EXPECT_EQ(ParseInt("$FFFFFFFF"), -1);
  EXPECT_EQ(ParseInt("-$80000000"), INT32_MIN);
  EXPECT_EQ(ParseInt("2147483647"), 2147483647);
  EXPECT_FALSE(ParseInt("2147483648"));
  EXPECT_FALSE(ParseInt("1.5"));
  EXPECT_FALSE(ParseInt(""));
  EXPECT_FALSE(ParseInt("12a"));
}

TEST(Numbers, SeparatorFromLocale) {
  ::setenv("LC_ALL", "C", 1);
  EXPECT_EQ(LocaleDecimalSeparator(), '.');
  SetSystemDecimalSeparator(',');
  EXPECT_EQ(SystemDecimalSeparator(), ',');
  SetSystemDecimalSeparator('.');
  EXPECT_EQ(SystemDecimalSeparator(), '.');
  SetSystemDecimalSeparator(';');  // anything else is a comma
  EXPECT_EQ(SystemDecimalSeparator(), ',');
}
