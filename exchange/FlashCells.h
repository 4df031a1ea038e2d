#pragma once
// The FLASH cells of a module and what they hold, apart from any link: the
// cell map, the frames that read and write one cell, and the forms in which
// the values are stored.
//
// A cell address has 12 bits; a cell holds one byte. Every value is kept in
// three copies:
//   cells 0, 16, 32                 module address 1..14, plain
//   cells 1, 17, 33                 baud code 0..4 (1200..19200), plain
//   cells 256.., 326.., 396..       passport: seven texts of 10 characters
//   cells 466.., 474.., 482..       dividers: two values of 4 bytes
//   cells 490.., 496.., 502..       serial number: a text of 6 characters
// The texts and dividers are stored masked: each byte of copy c combined by
// exclusive-or with the mask of that copy, one set of three masks for the
// texts and another for the dividers. The masks are a site's values
// (FlashSettings.h).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace flash {

constexpr int kCopies = 3;
using TMasks = std::array<uint8_t, kCopies>;

constexpr int kPassportValues = 7;
constexpr size_t kPassportChars = 10;
constexpr size_t kSerialChars = 6;
constexpr size_t kDividerBytes = 4;
using TDividerBytes = std::array<uint8_t, kDividerBytes>;

// The first cells of the three copies of one value.
using TCopyCells = std::array<uint16_t, kCopies>;

// First cell of each copy (copy 0..2).
constexpr uint16_t AddressCell(int copy) { return static_cast<uint16_t>(16 * copy); }
constexpr uint16_t BaudCell(int copy) { return static_cast<uint16_t>(1 + 16 * copy); }
// Passport value k = 1..7: 1 resonator, 2..4 the shunts R1..R3, 5 the
// standard resistor, 6 the reference voltage, 7 the sensor curve code.
constexpr uint16_t PassportCell(int k, int copy) { return static_cast<uint16_t>(246 + 10 * k + 70 * copy); }
// Divider d = 1, 2.
constexpr uint16_t DividerCell(int d, int copy) { return static_cast<uint16_t>(462 + 4 * d + 8 * copy); }
constexpr uint16_t SerialCell(int copy) { return static_cast<uint16_t>(490 + 6 * copy); }
template <class Cell>
constexpr TCopyCells Copies(Cell cell) {
  return {cell(0), cell(1), cell(2)};
}

// The payloads of the cell frames (command 7): a write of one byte, and the
// read whose reply carries the byte first.
std::string WriteCellPayload(uint16_t cell, uint8_t value);
std::string ReadCellPayload(uint16_t cell);

// Baud code of a rate (1200, 2400, 4800, 9600, 19200); nothing for another.
std::optional<uint8_t> BaudCode(int32_t rate);
// The rate of a code 0..4; nothing for another.
std::optional<int32_t> BaudOfCode(uint8_t code);

// A text fitted to `length` characters of the module's character set:
// blanks in front of a shorter one, the first characters of a longer one.
std::string FitText(std::string_view cp1251, size_t length);
// The text of a passport value: the single-precision value in the general
// format with `separator`, fitted to 10 characters.
std::string PassportText(double value, char separator);
// The value of a passport text: blanks trimmed, either decimal mark, taken
// to single precision; nothing when it is empty or no number.
std::optional<double> PassportValue(std::string_view cp1251);
// The text of a serial number fitted to 6 characters, and back.
std::string SerialText(int32_t value);
std::optional<int32_t> SerialValue(std::string_view cp1251);

// A divider kept as its half h (of the single-precision value), written in
// the general format: the integer part as 16 bits high byte first, then the
// first four digits after the decimal mark as packed decimal, the first digit
// in the high half of the third byte. Nothing when the value is not above 0
// or its half does not fit 16 bits.
std::optional<TDividerBytes> DividerBytes(double value);
// Twice (integer part + digits / 10000) in single precision; nothing when a
// half-byte of the digits is above 9.
std::optional<double> DividerValue(const TDividerBytes& bytes);

// Resistance-thermometer sensor curves: the name of a code "1".."6" (blanks
// removed), "?" for anything else; and the code of a name (blanks removed,
// points read as commas), else the name so normalised.
std::string GostName(std::string_view code);
std::string GostCode(std::string_view name);

// The description of a module type code; empty for an unknown code.
std::string TypeDescription(int32_t code);

}  // namespace flash
