#pragma once
// Whole-file reads and writes. A file is written whole to a temporary file
// beside its target, flushed to disk, then renamed over it (and the rename
// flushed too), so a crash or a power cut never leaves half a file. Results
// are 0 or the errno of the failure.
//
// Only regular files are read and written: a folder in place of a file
// gives EISDIR, a FIFO, a device or a socket EINVAL, and nothing is opened
// in a way that could wait for another program (a FIFO without a writer, a
// terminal).
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// The mode of a new file: anyone may read it (the umask applies), or, for a
// file that holds password hashes, only its owner.
inline constexpr mode_t kNewFileShared = 0666;
inline constexpr mode_t kNewFileOwnerOnly = 0600;

// An existing file keeps its mode (and, where the process may, its owner);
// a symbolic link is written through to its target, which a dangling link
// creates. A new file gets `newMode` under the umask.
int WriteFileWhole(const std::string& path, std::string_view bytes, mode_t newMode = kNewFileShared);
int ReadFileWhole(const std::string& path, std::string& bytes);

// Opens for appending (creating it), writes, flushes and closes.
int AppendToFile(const std::string& path, std::string_view bytes);

// Something of any kind is at the path (a dangling link counts as nothing).
bool PathPresent(const std::string& path);

}  // namespace platform
