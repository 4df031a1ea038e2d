#pragma once
// The first steps of the body of a program that is also an automation
// server, before its application object exists:
//   1. the single-instance guard, before any switch is looked at: a second
//      copy, in the same session or on the same station folder, ends at once
//      with exit code 0, touching nothing, and says on stderr which process
//      holds which lock;
//   2. the start switches;
//   3. the activation file: removed by "UNREGSERVER", written on every other
//      start; "REGSERVER" and "UNREGSERVER" end the program here;
//   4. the working folder: $QEN_ROOT (made when missing), whoever started
//      the program (the bus starts a copy in its own folder), so that the
//      system's relative paths (".\smplcfg\", data files) land among the
//      station's files.
// A failed write is ignored unless the start is "REGSERVER", which reports
// it on stderr and ends with exit code 1.
#include <optional>

#include "platform/AutomationClass.h"
#include "platform/SingleInstance.h"
#include "platform/Switches.h"

namespace platform {

class ServerProgram {
 public:
  explicit ServerProgram(const AutomationClass& cls) : cls_(cls) {}

  // True when the program goes on to its application, automation server and
  // window; otherwise main returns ExitCode(). The guard is kept until this
  // object dies.
  bool Start(int argc, const char* const argv[]);

  int ExitCode() const { return exitCode_; }
  StartMode Mode() const { return mode_; }

 private:
  const AutomationClass& cls_;
  std::optional<SingleInstance> guard_;
  StartMode mode_ = StartMode::Standalone;
  int exitCode_ = 0;
};

}  // namespace platform
