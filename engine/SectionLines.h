#pragma once
// Lines of a section text: each ended by CR LF.
#include <string>
#include <string_view>

namespace qen {

inline void AppendLine(std::string& out, std::string_view text) {
  out += text;
  out += "\r\n";
}

}  // namespace qen
