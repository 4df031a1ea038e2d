#pragma once
// What the engine keeps in mind about its stored files between loads and
// saves: the files left where they were (unreadable or damaged, and not
// movable) whose saves go to a new file beside them, a digest of the bytes
// each file was last written with or read as, so that a save writes only
// what changed, and the files whose last write failed, so that a failure is
// named once and its end once. Files are named by their mapped paths.
//
// A digest rather than the bytes: every report and archive file the engine
// writes, one more each day, stays in mind for the life of the program.
#include <array>
#include <map>
#include <set>
#include <string>

namespace qen {

// Why a stored file is kept aside, as its alarm line says.
inline constexpr char kFileUnreadable[] = "Файл не читается";
inline constexpr char kFileDamaged[] = "Файл повреждён";
inline constexpr char kFileNotFitting[] = "Файл не соответствует конфигурации";
inline constexpr char kFileTooLarge[] = "Файл больше допустимого";

class TStoredFiles {
 public:
  // Where a save of `path` writes: the path itself, or the new file beside a
  // file that is left alone.
  const std::string& SavePath(const std::string& path) const {
    const auto it = redirect_.find(path);
    return it == redirect_.end() ? path : it->second;
  }
  void Redirect(const std::string& path, const std::string& to) { redirect_[path] = to; }

  // A file is due for a save when its bytes differ from those it was last
  // written with or read as (a failed write leaves them as they were, so
  // the next save of it tries again).
  bool Due(const std::string& path, const std::string& bytes) const;
  // The bytes now in the file, read or written; Forget when a read did not
  // take the file (what it held before may have been replaced meanwhile).
  void Holds(const std::string& path, const std::string& bytes);
  void Forget(const std::string& path) { last_.erase(path); }

  // A write's outcome. True for the first failure after a success (or
  // after the start), and for the first success after failures.
  bool Failed(const std::string& path) { return failing_.insert(path).second; }
  bool Succeeded(const std::string& path) { return failing_.erase(path) != 0; }

 private:
  std::map<std::string, std::string> redirect_;
  using TDigest = std::array<unsigned char, 32>;  // BLAKE2b-256
  static TDigest DigestOf(const std::string& bytes);

  std::map<std::string, TDigest> last_;
  std::set<std::string> failing_;
};

}  // namespace qen
