#pragma once
// Numbers as the system writes and reads them: its decimal separator, the
// general and fixed formats, and rounding.  Independent of the C locale.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The separator of the user's locale (LC_NUMERIC): 1.23456789 formatted
// there, the character after the first digit, kept if "." or ",", else ",".
char LocaleDecimalSeparator();

// The system decimal separator every text conversion uses. Taken from the
// locale on first use; tests and the engine may set it explicitly.
char SystemDecimalSeparator();
void SetSystemDecimalSeparator(char separator);

// Both formats write only numbers that read back: an infinity is written as
// the largest double of its sign, NaN as 0, and a value whose rounded digits
// would pass the largest double keeps its digits cut off instead.

// A value as the formats take it: an infinity becomes the largest double of
// its sign, NaN becomes 0; every other value stays as it is.
double Writable(double value);

// General format with `precision` significant digits ("%1.12g" as the system
// writes it): trailing zeros dropped, fixed notation from 0.00001 upward while
// the integer digits fit the precision, else mantissa and "E" exponent; the
// last digit rounded as FormatFixed rounds.
std::string FormatGeneral(double value, int precision, char separator);
// The same text written at `at`, which has room for kGeneralChars, without
// allocating (for writers of long texts); returns its end.
inline constexpr std::size_t kGeneralChars = 32;
char* WriteGeneral(char* at, double value, int precision, char separator);
void AppendGeneral(std::string& out, double value, int precision, char separator);
inline std::string FormatG12(double value, char separator) { return FormatGeneral(value, 12, separator); }
inline std::string FormatG15(double value, char separator) { return FormatGeneral(value, 15, separator); }
inline void AppendG12(std::string& out, double value, char separator) { AppendGeneral(out, value, 12, separator); }

// Fixed format with `decimals` digits after the separator ("%1.2f"); a tie
// is rounded away from zero.
std::string FormatFixed(double value, int decimals, char separator);

// Rounding to the nearest integer, a tie to the even one; saturating at the
// ends of the 64-bit range, 0 for NaN.
int64_t RoundHalfEven(double value);

// Strict real conversion with the given separator: blanks around, optional
// sign, digits with at most one separator, optional exponent. Nothing else.
// An exponent beyond the range of a double is a failure too.
std::optional<double> ParseReal(std::string_view text, char separator);

// Strict integer conversion (blanks around, optional sign, decimal digits,
// or "$" and hexadecimal digits), within 32 bits.
std::optional<int32_t> ParseInt(std::string_view text);

}  // namespace platform
