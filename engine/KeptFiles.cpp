#include "engine/KeptFiles.h"

#include <algorithm>
#include <vector>

#include "platform/Codec.h"
#include "platform/Paths.h"
#include "platform/StationFiles.h"

namespace qen {
namespace {

using platform::TFileHome;

// Where a path lands, in upper case: places are compared without regard to
// case, as the names of the station's files are found.
std::string UpperPlace(const std::string& mappedPath) {
  return platform::UpperCase(platform::WritePlace(mappedPath));
}

std::string FolderOf(const std::string& place) {
  const std::size_t slash = place.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : place.substr(0, slash);
}

std::string NameOf(const std::string& place) { return place.substr(place.rfind('/') + 1); }

// A name the pattern stands for, or one of the names its copies are kept
// aside under ("<name>.<stamp>", "<name>.<stamp>.new").
bool NameOrAside(std::string_view pattern, std::string_view name) {
  if (platform::NameFits(pattern, name)) return true;
  for (std::size_t dot = name.find('.'); dot != std::string_view::npos; dot = name.find('.', dot + 1))
    if (platform::NameFits(pattern, name.substr(0, dot))) return true;
  return false;
}

// The places of the station's files: each file of the list by the folder
// it lives in, both in upper case.
class TKeptPlaces {
 public:
  explicit TKeptPlaces(const platform::TStringList& folders) {
    for (const platform::TStationFile& file : platform::kStationFiles) {
      std::string name = platform::UpperCase(std::string(file.name));
      std::string folder;
      if (file.home == TFileHome::Named) {
        const std::size_t slash = name.rfind('\\');
        folder = UpperPlace(platform::MapPath(name.substr(0, slash + 1)));
        name.erase(0, slash + 1);
      } else if (const int line = platform::FolderListLine(file.home); line < 0) {
        folder = UpperPlace(platform::HomeFolder(file.home));
      } else if (line < folders.Count() && !folders[line].empty()) {
        folder = UpperPlace(platform::MapPath(folders[line]));
      } else {
        continue;  // no folder: the file is nowhere
      }
      places_.push_back({std::move(folder), std::move(name)});
    }
  }

  bool Kept(const std::string& upperPlace) const {
    const std::string folder = FolderOf(upperPlace);
    const std::string name = NameOf(upperPlace);
    return std::any_of(places_.begin(), places_.end(),
                       [&](const TPlace& p) { return p.folder == folder && NameOrAside(p.name, name); });
  }

 private:
  struct TPlace {
    std::string folder;
    std::string name;  // a name or a pattern
  };
  std::vector<TPlace> places_;
};

}  // namespace

bool TakesKeptFilesPlace(std::string_view windowsPath, const platform::TStringList& folders, std::string_view own) {
  const TKeptPlaces kept(folders);
  const std::string place = platform::WritePlace(platform::MapPath(windowsPath));
  const std::string ownPlace = own.empty() ? std::string() : UpperPlace(platform::MapPath(own));
  // The place itself and every folder that a write would make on the way;
  // folders that exist are no file of anyone's.
  for (std::string p = place;; p = FolderOf(p)) {
    if (platform::DirectoryExists(p)) return false;
    const std::string upper = platform::UpperCase(p);
    if (kept.Kept(upper) && !(p == place && upper == ownPlace)) return true;
    if (p == "/" || p == ".") return false;
  }
}

std::string KeptFileRefusal(std::string_view command, std::string_view path) {
  return std::string(command) + ": отказ, на месте файла станции: " + std::string(path);
}

}  // namespace qen
