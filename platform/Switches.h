#pragma once
// The start switches of a program that is also an automation server.
// A switch is an argument introduced by "/" or "-" whose rest matches the
// name without regard to case ("/regserver", "-AUTOMATION").
#include <string_view>

namespace platform {

enum class StartMode {
  Standalone,  // started by hand
  Automation,  // "AUTOMATION" or "EMBEDDING": started by a client through the bus
  Register,    // "REGSERVER": write the activation file and end
  Unregister,  // "UNREGSERVER": remove the activation file and end
};

// Looks at argv[1..argc-1].
bool FindSwitch(int argc, const char* const argv[], std::string_view name);

// "AUTOMATION"/"EMBEDDING" win over "REGSERVER", which wins over "UNREGSERVER".
StartMode ParseStartMode(int argc, const char* const argv[]);

}  // namespace platform
