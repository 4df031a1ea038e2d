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

// Whether a path, as written, stays below the station's folders: a drive
// path (whose ".." never climbs above its drive), or a relative path whose
// ".." never climbs above the folder it starts in (the program's working
// folder is $QEN_ROOT). An absolute path of this machine ("/etc", "\etc")
// or of the network ("\\server\share") does not. Symbolic links on the way
// are not looked at: those below the root were made by the site.
bool StaysBelowRoot(std::string_view windowsPath);

// The refusal of a command that names a path that does not, as the exchange
// log shows it: "SaveConst: отказ, путь вне папки станции: /etc/x".
std::string PathRefusal(std::string_view command, std::string_view path);

// Where a write to a mapped path lands, as one spelling of it: the real path
// of the deepest folder of it that exists, then the rest as written ("." and
// ".." taken lexically). A path that exists, through symbolic links too, is
// its real path, as a write goes through links to their target; a link that
// leads nowhere is replaced where it stands, so it is its own place. No
// trailing "/".
std::string WritePlace(const std::string& mappedPath);

// Creates the folder and every missing parent; true when it exists afterwards.
bool ForceDirectories(const std::string& path);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

}  // namespace platform
