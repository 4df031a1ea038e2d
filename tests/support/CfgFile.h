#pragma once
// The module line's configuration files as the station keeps them.
#include <string>
#include <vector>

#include "platform/Codec.h"
#include "tests/support/TestEnv.h"

namespace testsupport {

// A configuration file of cfg\ from UTF-8 lines, in Windows-1251 with CR LF.
inline void WriteCfg(const TestEnv& env, const std::string& name, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  env.write("cfg/" + name, platform::ToCp1251(text));
}

}  // namespace testsupport
