#pragma once
// The site's values of the module FLASH service: the six mask bytes of the
// stored copies, the two access codes that unlock the passport and the
// serial-number writes, and the designation table by which a module's
// designation text is decoded. They are a setting made when the station is
// set up, the file tpFlash.cfg in the configuration folder, readable by the
// station's user only; the program holds none of them.
//
//   ; lines of "name=value", ";" comment lines, Windows-1251
//   TextMasks=$A5 $5A $3C          three bytes, decimal or "$" hexadecimal
//   DividerMasks=$C3 $96 $69
//   PassportCode=1234-567          eight characters each
//   SerialCode=12.34.56
//   LinePrefix=ABC                 the module line's three Latin letters
//   DesignationPrefix=XYZ-         put before a designation's digits
//   Rtd=ABCDEFGH 1001              a designation of its own and its type
//   ShortDigit=3                   7 characters: prefix, any, this digit,
//   Short=19 1019                  then a pair of digits and its type
//   Long=7191 1026                 8 characters: prefix, any, four digits
//   Model=71911 1                  first five characters and their type
//
// A file that others can read or write is refused as a whole: the codes in
// it may be known.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/FlashCells.h"
#include "platform/StationFiles.h"

namespace flash {

constexpr const char* kSettingsFile = platform::StationFile(platform::TFileHome::ModuleLine, "tpFlash.cfg");

// A module's designation text (Windows-1251 characters, as it identifies
// itself) to its type, designation and version.
struct TDesignationTable {
  std::string LinePrefix;
  std::string DesignationPrefix;  // UTF-8
  std::map<std::string, int32_t> Own;     // whole 8-character designations
  std::optional<char> ShortDigit;
  std::map<std::string, int32_t> Short;   // digit pairs of 7-character ones
  std::map<std::string, int32_t> Long;    // digit groups of 8-character ones
  std::map<int32_t, int32_t> Model;       // the first five characters as a number

  // The type code; -1 for a text of 4 characters or fewer and for one that
  // none of the rules knows.
  int32_t GetTyp(std::string_view utf8) const;
  // "?" for an unknown type; the text itself for types from 1000 on; else
  // the designation prefix, characters 1..3, a point and characters 4..6.
  std::string Designation(std::string_view utf8) const;
  // "?" for an unknown type or one above 1000; else characters 7 and 8.
  std::string Version(std::string_view utf8) const;
};

struct TSettings {
  TMasks TextMasks{};
  TMasks DividerMasks{};
  std::string PassportCode;  // Windows-1251
  std::string SerialCode;
  TDesignationTable Designations;
};

// The settings of `cfgPath` + tpFlash.cfg, or why there are none (a message
// line naming the file).
struct TSettingsLoad {
  std::optional<TSettings> Settings;
  std::string Problem;
};
TSettingsLoad LoadSettings(const std::string& cfgPath);

// Whether `given` is `code`, in time that does not depend on where they differ.
bool SameCode(std::string_view given, std::string_view code);

}  // namespace flash
