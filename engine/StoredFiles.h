#pragma once
// What the engine keeps in mind about its stored files between loads and
// saves: the files left where they were (unreadable or damaged, and not
// movable) whose saves go to a new file beside them, and the bytes each file
// was last written with, so that a save on change writes only what changed.
// Files are named by their mapped paths.
#include <map>
#include <set>
#include <string>

namespace qen {

class TStoredFiles {
 public:
  // Where a save of `path` writes: the path itself, or the new file beside a
  // file that is left alone.
  const std::string& SavePath(const std::string& path) const {
    const auto it = redirect_.find(path);
    return it == redirect_.end() ? path : it->second;
  }
  void Redirect(const std::string& path, const std::string& to) { redirect_[path] = to; }

  // A save on change writes a file when its bytes differ from those it was
  // last written with (or read as), and leaves a file alone after a write
  // of it failed, until a save of it succeeds again.
  bool Due(const std::string& path, const std::string& bytes) const {
    if (failed_.contains(path)) return false;
    const auto it = last_.find(path);
    return it == last_.end() || it->second != bytes;
  }
  void Written(const std::string& path, const std::string& bytes) {
    last_[path] = bytes;
    failed_.erase(path);
  }
  void Failed(const std::string& path) { failed_.insert(path); }

 private:
  std::map<std::string, std::string> redirect_;
  std::map<std::string, std::string> last_;
  std::set<std::string> failed_;
};

}  // namespace qen
