#pragma once
// The system's Windows paths on this machine.
//   "X:\a\b"  -> $QEN_ROOT/x/a/b  (".." never climbs above the drive)
//   ".\a\"    -> ./a/  (relative paths stay relative to the working folder)
//   "/abs"    -> unchanged
// "\" becomes "/", and each component that exists is matched without regard
// to case, as Windows does; the rest is kept as written.
#include <string>
#include <string_view>

namespace platform {

// $QEN_ROOT, else $XDG_DATA_HOME/qen, else $HOME/.local/share/qen.
std::string QenRoot();

std::string MapPath(std::string_view windowsPath);

// Creates the folder and every missing parent; true when it exists afterwards.
bool ForceDirectories(const std::string& path);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

}  // namespace platform
