#pragma once
// Registration of an automation server: the session bus's activation file
// "<bus name>.service" in $XDG_DATA_HOME/dbus-1/services (default
// ~/.local/share/dbus-1/services), which lets the bus start the program with
// "/AUTOMATION" when a client calls a name that nobody owns.
#include <string>
#include <string_view>

namespace platform {

std::string ActivationFolder();
std::string ActivationFilePath(std::string_view busName);

// The file's text; empty when the program path cannot be carried on the Exec
// line (a line break, or bytes that are not UTF-8, which the bus refuses).
std::string ActivationFileText(std::string_view busName, std::string_view programPath);

// Results are 0 or an errno (EINVAL for a path the file cannot carry).
int WriteActivationFile(std::string_view busName, std::string_view programPath);
// A file that is already gone counts as removed.
int RemoveActivationFile(std::string_view busName);

// The absolute path of the running program file; empty when unknown.
std::string OwnProgramPath();

}  // namespace platform
