#pragma once
// The floor of the engine's file writes: the same bytes written with the
// system's calls alone, as safely (a temporary file written, flushed and
// renamed over the file, its folder flushed) or appended and flushed; and
// the changes some work made to the files of a folder, to be written again
// so.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/FileIo.h"
#include "platform/Paths.h"

// Writes `bytes` as a whole new `path`, safe from a crash halfway.
inline void PlainSave(const std::string& path, const std::string& bytes) {
  const std::string tmp = path + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
  ::fsync(fd);
  ::close(fd);
  std::rename(tmp.c_str(), path.c_str());
  const int folder = ::open(path.substr(0, path.rfind('/')).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ::fsync(folder);
  ::close(folder);
}

// Appends `bytes` to `path` and flushes it.
inline void PlainAppend(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
  ::fsync(fd);
  ::close(fd);
}

// A file the engine has saved (named as the engine names it), saved again
// plainly beside itself.
class TSavedFile {
 public:
  explicit TSavedFile(const char* name) : path_(platform::MapPath(name)) {
    found_ = platform::ReadFileWhole(path_, bytes_) == 0;
  }
  bool Found() const { return found_; }
  std::size_t Size() const { return bytes_.size(); }
  void SavePlainly() const { PlainSave(path_ + ".plain", bytes_); }

 private:
  std::string path_, bytes_;
  bool found_ = false;
};

// What some work wrote below a folder: each file it changed, with the bytes
// appended to it or, for a file written anew, its whole content.
class TFileChanges {
 public:
  // The files below `folder` before the work.
  explicit TFileChanges(std::string folder) : folder_(std::move(folder)) { before_ = Files(); }

  // The changes since; each replayed plainly beside its file.
  void Take() {
    for (const auto& [path, bytes] : Files()) {
      const auto old = before_.find(path);
      if (old != before_.end() && old->second == bytes) continue;
      const bool appended = old != before_.end() && bytes.compare(0, old->second.size(), old->second) == 0;
      changes_.push_back({path + ".plain", appended ? bytes.substr(old->second.size()) : bytes, appended});
    }
  }
  void Replay() const {
    for (const TChange& c : changes_) c.appended ? PlainAppend(c.path, c.bytes) : PlainSave(c.path, c.bytes);
  }
  std::size_t Count() const { return changes_.size(); }

 private:
  struct TChange {
    std::string path, bytes;
    bool appended;
  };
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& f : std::filesystem::recursive_directory_iterator(folder_))
      if (f.is_regular_file() && f.path().extension() != ".plain") platform::ReadFileWhole(f.path(), files[f.path()]);
    return files;
  }

  std::string folder_;
  std::map<std::string, std::string> before_;
  std::vector<TChange> changes_;
};
