#pragma once
// Helpers for section texts written out in tests.
#include <string>

namespace enginetest {

// n value lines of "0", each ended by CR LF.
inline std::string Zeros(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "0\r\n";
  return s;
}

}  // namespace enginetest
