#include "platform/Switches.h"

#include <cstring>

namespace platform {
namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsSwitch(std::string_view arg, std::string_view name) {
  if (arg.size() != name.size() + 1 || (arg[0] != '/' && arg[0] != '-')) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (AsciiUpper(arg[i + 1]) != AsciiUpper(name[i])) return false;
  return true;
}

}  // namespace

bool FindSwitch(int argc, const char* const argv[], std::string_view name) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] != nullptr && IsSwitch(argv[i], name)) return true;
  return false;
}

StartMode ParseStartMode(int argc, const char* const argv[]) {
  if (FindSwitch(argc, argv, "AUTOMATION") || FindSwitch(argc, argv, "EMBEDDING")) return StartMode::Automation;
  if (FindSwitch(argc, argv, "REGSERVER")) return StartMode::Register;
  if (FindSwitch(argc, argv, "UNREGSERVER")) return StartMode::Unregister;
  return StartMode::Standalone;
}

}  // namespace platform
