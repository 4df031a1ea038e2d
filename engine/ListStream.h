#pragma once
// The stream of a list file ("QenIzmen.bin", "QenAlarm.bin"): the byte 1
// (list begin), the list's text (each line followed by CR LF) as Windows-1251
// bytes, scrambled, stored as one string, then the byte 0 (list end). The
// string has one of three forms: 6, a length byte and the bytes (all bytes
// below 128, at most 255 of them); 12, a 4-byte length and the bytes (all
// below 128, longer); 20, a 4-byte length and the bytes read as Windows-1251
// and written as UTF-8 (any byte of 128 or above).
#include <optional>
#include <string>
#include <string_view>

namespace qen {

// The stream of a list text (UTF-8 in memory).
std::string WriteListStream(std::string_view text);

// The list text of a stream in any of the three forms; nothing when the
// bytes do not hold one whole string.
std::optional<std::string> ReadListStream(std::string_view bytes);

}  // namespace qen
