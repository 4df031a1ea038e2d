#pragma once
// Windows-1251 at the edges, UTF-8 in memory.
#include <string>
#include <string_view>

namespace platform {

// UTF-8 text to Windows-1251 bytes; a character with no Windows-1251 form,
// or a malformed UTF-8 sequence, becomes "?".
std::string ToCp1251(std::string_view utf8);

// Windows-1251 bytes to UTF-8; the one unassigned byte (0x98) becomes "?".
std::string FromCp1251(std::string_view bytes);

// UTF-8 text compared and upper-cased as Windows does for the system's own
// texts: Latin and Cyrillic letters without regard to case.
std::string UpperCase(std::string_view utf8);
bool SameText(std::string_view a, std::string_view b);

}  // namespace platform
