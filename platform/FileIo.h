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
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A write beyond the process's file-size limit (ulimit -f, a service's
// LimitFSIZE) fails with EFBIG, as a write to a full disk fails with ENOSPC,
// instead of ending the process by SIGXFSZ. Every write here sees to it;
// callable on its own for writes of other kinds.
void FailWritesBeyondTheFileSizeLimit();

// The mode of a new file: anyone may read it (the umask applies), or, for a
// file that holds password hashes, only its owner.
inline constexpr mode_t kNewFileShared = 0666;
inline constexpr mode_t kNewFileOwnerOnly = 0600;

// An existing file keeps its mode (and, where the process may, its owner),
// except that a file written owner-only (kNewFileOwnerOnly) loses every
// right of group and others whatever it had. A symbolic link is written
// through to its target; a link whose target does not exist is replaced by
// the new file, which is made where the link was, never at the place it
// points to. A new file gets `newMode` under the umask.
int WriteFileWhole(const std::string& path, std::string_view bytes, mode_t newMode = kNewFileShared);
// A file larger than `maxBytes` is not read: EFBIG.
int ReadFileWhole(const std::string& path, std::string& bytes, std::size_t maxBytes = SIZE_MAX);

// Opens for appending (creating it), writes, flushes and closes. A write
// that fails leaves the file as long as it was.
int AppendToFile(const std::string& path, std::string_view bytes);

// Something of any kind is at the path (a dangling link counts as nothing).
bool PathPresent(const std::string& path);

// The mode a new file made with `newMode` gets under the process's umask
// (read without changing it).
mode_t NewFileMode(mode_t newMode);

// A symbolic link whose target does not exist is at the path.
bool DanglingLink(const std::string& path);

// Where a file that cannot be used as it is gets set aside: its path with
// the first of `stamp`, `stamp_1`, `stamp_2`, ... and `tail` that names
// nothing yet (not even a link that leads nowhere); the suffix is returned.
// The stamp is the time in kAsideStamp's form.
inline constexpr char kAsideStamp[] = ".yyyymmdd_hhnnss";
std::string FreeSuffix(const std::string& path, const std::string& stamp, const std::string& tail = {});

// The temporary files that writes of this program left in `folder` when the
// process was killed or lost its power (".<name>.<pid>.<n>" of a process
// that no longer runs, owned by this user) are removed.
void RemoveLeftoverTemporaries(const std::string& folder);

}  // namespace platform
