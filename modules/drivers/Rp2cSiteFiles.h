#pragma once
// The site files of the group modules (Rp2c), kept by the station apart from
// the configuration folder: g1.cfg gives each module's group channels their
// sensor numbers, corr1.cfg each sensor its resistance correction. Words are
// separated by blanks only; a TAB is part of a word.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "platform/StationFiles.h"

constexpr const char* kSensorNumbersFile = platform::StationFile(platform::TFileHome::Named, "c:\\kalno\\cfg\\g1.cfg");
constexpr const char* kSensorCorrectionsFile =
    platform::StationFile(platform::TFileHome::Named, "c:\\kalno\\cfg\\corr1.cfg");

// Sensor numbers of group channels 1..32 (entry c; group (c-1) div 8 + 1,
// channel (c-1) mod 8 + 1) of module `number`, from the text of g1.cfg:
// line 1 the count K of modules (1..8, else none), then K lines whose first
// word is a module number, then K blocks of 32 lines, each line's first word
// a sensor number. The last module line that carries the number selects its
// block; a word that is not a number reads as 0. Nothing when no line
// carries the number (0 never matches).
std::optional<std::array<int32_t, 33>> SensorNumbersOf(std::string_view text, int32_t number);

// Corrections (ohm) by sensor number 1..99 from the text of corr1.cfg: per
// line, after blank and comment lines (";") are skipped, a sensor number and
// its correction, with "." or "," as decimal mark; a later line replaces an
// earlier one; other sensor numbers and lines that do not read are ignored.
// Held in single precision.
std::map<int32_t, float> SensorCorrections(std::string_view text);
