/*
 * Turns the system's Windows paths into paths of this machine and answers where they lead. MapPath
 * turns "\" into "/". A drive path goes through BelowDriveRoot, which folds "." and ".." as text,
 * and is placed under QenRoot in the lowercase drive letter's folder. Resolve then walks each
 * component, and MatchEntry swaps in a directory entry that matches without regard to case when
 * the written name is absent. StaysBelowRoot only reads the text, WritePlace joins the real path
 * of the deepest existing folder with the missing rest, and ForceDirectories creates folders
 * prefix by prefix. No state is shared between calls.
 */
#include "platform/Paths.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/Codec.h"

namespace platform {
namespace {

std::string Getenv(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// The entry of `dir` named `name` without regard to case; `name` itself when none.
std::string MatchEntry(const std::string& dir, const std::string& name) {
  // Empty, "." and ".." pass unchanged. An exact name that exists is kept before the folder is
  // scanned, so a case match only stands in when the written spelling is absent.
  if (name.empty() || name == "." || name == "..") return name;
  const std::string full = (dir.empty() ? std::string(".") : dir) + "/" + name;
  struct stat st{};
  // lstat rather than stat, so a symbolic link that leads nowhere still counts as present under
  // its exact name.
  if (::lstat(full.c_str(), &st) == 0) return name;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return name;
  std::string found = name;
  const std::string wanted = UpperCase(name);
  // The first entry whose uppercase form equals the wanted one wins. When several differ only in
  // case, the order readdir gives decides.
  while (dirent* e = ::readdir(d)) {
    if (UpperCase(e->d_name) == wanted) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

// Appends the "/"-separated components of `rest` to `base`, matching each.
std::string Resolve(std::string base, std::string_view rest) {
  std::size_t pos = 0;
  // "<=" lets the component after the last slash be handled too; an empty rest runs once with an
  // empty component.
  while (pos <= rest.size()) {
    std::size_t slash = rest.find('/', pos);
    if (slash == std::string_view::npos) slash = rest.size();
    const std::string comp(rest.substr(pos, slash - pos));
    if (!comp.empty()) {
      const std::string matched = MatchEntry(base, comp);
      // An empty base takes the component alone, so a relative path stays relative: Resolve("",
      // "a/b") gives "a/b".
      if (base.empty()) base = matched;
      else if (base.back() == '/') base += matched;
      else base += "/" + matched;
    }
    if (slash == rest.size()) break;
    pos = slash + 1;
  }
  // A trailing "/" of the input survives: Resolve("", "a/") gives "a/".
  if (!rest.empty() && rest.back() == '/' && (base.empty() || base.back() != '/')) base += '/';
  return base;
}

// The part of a drive path after "X:", with "." dropped and ".." taking
// back the component before it, never above the drive's root, as Windows
// reads it. "/"-separated; a trailing "/" stays.
std::string BelowDriveRoot(std::string_view rest) {
  std::vector<std::string_view> kept;
  std::size_t pos = 0;
  while (pos <= rest.size()) {
    std::size_t slash = rest.find('/', pos);
    if (slash == std::string_view::npos) slash = rest.size();
    const std::string_view comp = rest.substr(pos, slash - pos);
    if (comp == "..") {
      // ".." at the drive root is dropped: "/a/../../b" keeps only "b" and gives "/b".
      if (!kept.empty()) kept.pop_back();
    } else if (!comp.empty() && comp != ".") {
      kept.push_back(comp);
    }
    pos = slash + 1;
  }
  std::string out;
  for (const std::string_view comp : kept) {
    out += '/';
    out += comp;
  }
  if (!rest.empty() && rest.back() == '/') out += '/';
  return out;
}

}  // namespace

std::string QenRoot() {
  std::string root = Getenv("QEN_ROOT");
  if (!root.empty()) return root;
  const std::string data = Getenv("XDG_DATA_HOME");
  if (!data.empty()) return data + "/qen";
  return Getenv("HOME") + "/.local/share/qen";
}

std::string MapPath(std::string_view windowsPath) {
  std::string p(windowsPath);
  for (char& c : p)
    if (c == '\\') c = '/';
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
    const std::string root = QenRoot();
    const std::string drive(1, static_cast<char>(std::tolower(static_cast<unsigned char>(p[0]))));
    // Example: "C:\x\..\Y" becomes "C:/x/../Y". BelowDriveRoot("/x/../Y") gives "/Y", and
    // Resolve(root, "c/Y") matches "c" and "Y" against what exists under the root.
    return Resolve(root, drive + BelowDriveRoot(std::string_view(p).substr(2)));
  }
  if (!p.empty() && p[0] == '/') return p;
  const bool dotted = p.rfind("./", 0) == 0;
  std::string out = Resolve("", dotted ? std::string_view(p).substr(2) : std::string_view(p));
  return dotted ? "./" + out : out;
}

bool StaysBelowRoot(std::string_view windowsPath) {
  std::string p(windowsPath);
  for (char& c : p)
    if (c == '\\') c = '/';
  // A drive path is accepted, since its ".." is folded at the drive root by BelowDriveRoot.
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') return true;
  // After the "\" to "/" turn, this covers "\etc" and "\\server\share" alike.
  if (p.starts_with('/')) return false;
  int depth = 0;
  for (std::size_t pos = 0; pos <= p.size();) {
    std::size_t slash = p.find('/', pos);
    if (slash == std::string::npos) slash = p.size();
    const std::string_view comp = std::string_view(p).substr(pos, slash - pos);
    if (comp == "..") {
      // Example: "a/../../b" goes to depth 1, 0, then -1 and is refused; "a/../b" passes.
      if (--depth < 0) return false;
    } else if (!comp.empty() && comp != ".") {
      ++depth;
    }
    pos = slash + 1;
  }
  return true;
}

std::string PathRefusal(std::string_view command, std::string_view path) {
  return std::string(command) + ": отказ, путь вне папки станции: " + std::string(path);
}

std::string WritePlace(const std::string& mappedPath) {
  std::string head = mappedPath.empty() ? std::string(".") : mappedPath;
  while (head.size() > 1 && head.back() == '/') head.pop_back();
  // The components that do not exist yet, last first.
  std::vector<std::string> missing;
  char real[PATH_MAX];
  std::string place;
  for (;;) {
    // Components are stripped from the end until realpath succeeds. For "/srv/q/new/f" with only
    // "/srv/q" present, missing holds "f" then "new".
    if (::realpath(head.c_str(), real) != nullptr) {
      place = real;
      break;
    }
    // A working folder that is gone has no real path either.
    if (head == "." || head == "/") {
      place = head;
      break;
    }
    const std::size_t slash = head.rfind('/');
    missing.push_back(head.substr(slash == std::string::npos ? 0 : slash + 1));
    head = slash == std::string::npos ? "." : slash == 0 ? "/" : head.substr(0, slash);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (it->empty() || *it == ".") continue;
    if (*it == "..") {
      const std::size_t slash = place.rfind('/');
      // ".." in the missing part takes back the last component of place as text, never above "/".
      place = slash == 0 || slash == std::string::npos ? "/" : place.substr(0, slash);
    } else {
      place += place == "/" ? *it : "/" + *it;
    }
  }
  return place;
}

bool DirectoryExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::string current;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    current = path.substr(0, slash);
    // Each prefix is made in turn; "/a" yields an empty first prefix, which is skipped. EEXIST is
    // tolerated here because the final check decides.
    if (!current.empty() && !DirectoryExists(current) && ::mkdir(current.c_str(), 0777) != 0 && errno != EEXIST)
      return false;
    if (slash == path.size()) break;
    pos = slash + 1;
  }
  // This catches a prefix that exists but is not a folder, where mkdir gave EEXIST.
  return DirectoryExists(path);
}

}  // namespace platform
