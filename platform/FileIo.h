#pragma once
// Whole-file reads and writes. A file is written whole to a temporary file
// beside its target, flushed to disk, then renamed over it, so a crash never
// leaves half a file. Results are 0 or the errno of the failure.
#include <string>
#include <string_view>

namespace platform {

int WriteFileWhole(const std::string& path, std::string_view bytes);
int ReadFileWhole(const std::string& path, std::string& bytes);

// Opens for appending (creating it), writes, flushes and closes.
int AppendToFile(const std::string& path, std::string_view bytes);

}  // namespace platform
