#include "engine/KeptFiles.h"

#include <algorithm>

#include "engine/FileNames.h"
#include "engine/ParolHash.h"
#include "platform/Codec.h"
#include "platform/Paths.h"

namespace qen {
namespace {

// The station's files in its folder, by the names they are written under.
constexpr const char* kStationFiles[] = {
    kQenConstBin,    kQenOtchetBin,     kQenRepDataBin,  kQenTekRepDBin,   kMadeImpPrbBin,   kExtCnstBin,
    kQenIzmenBin,    kQenAlarmBin,      kQenRunFlg,      kQenPathFileTxt,  kQenAliasPrtTxt,  kQenIzmenTxt,
    kQenAlarmTxt,    kQenOtchetTxt,     kQenPrmNamesNme, kQenConstTxt,     kQenTekRepDataTxt, kQenRepDataTxt,
    kMasterSettingFile, "c:\\Fel\\Qen\\QenRepData.sum"};

// Where a Windows path lands, in upper case: places are compared without
// regard to case, as the names of the station's files are found.
std::string PlaceOf(std::string_view windowsPath) {
  return platform::UpperCase(platform::WritePlace(platform::MapPath(windowsPath)));
}

std::string FolderOf(const std::string& place) {
  const std::size_t slash = place.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : place.substr(0, slash);
}

std::string NameOf(const std::string& place) { return place.substr(place.rfind('/') + 1); }

bool AllDigits(std::string_view s, std::size_t count) {
  return s.size() == count && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "<head><digits><tail>" with `count` digits (any number from 1 when 0).
bool Numbered(std::string_view name, std::string_view head, std::string_view tail, std::size_t count) {
  if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail)) return false;
  const std::string_view digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  return AllDigits(digits, count == 0 ? digits.size() : count);
}

// A name, or one of the names its copies are kept aside under ("<name>.<stamp>", "<name>.<stamp>.new").
bool NameOrAside(std::string_view name, std::string_view kept) {
  return name == kept || (name.size() > kept.size() && name.starts_with(kept) && name[kept.size()] == '.');
}

std::string UpperName(const char* windowsPath) {
  const std::string_view path(windowsPath);
  return platform::UpperCase(path.substr(path.rfind('\\') + 1));
}

class TKeptPlaces {
 public:
  explicit TKeptPlaces(const platform::TStringList& folders) : station_(PlaceOf(kQenFolder)) {
    finalIni_ = platform::UpperCase(platform::WritePlace(platform::QenRoot() + "/final.ini"));
    for (int line = 0; line < std::min(folders.Count(), 5); ++line)
      if (!folders[line].empty()) lines_[line] = PlaceOf(folders[line]);
  }

  bool Kept(const std::string& place) const {
    if (place == finalIni_) return true;
    const std::string folder = FolderOf(place);
    const std::string name = NameOf(place);
    if (folder == station_) {
      for (const char* file : kStationFiles)
        if (NameOrAside(name, UpperName(file))) return true;
      // The calibration tables "KoefTpr<line>.tbl".
      const std::size_t end = name.find(".TBL");
      if (end != std::string::npos && Numbered(name.substr(0, end + 4), "KOEFTPR", ".TBL", 0) &&
          NameOrAside(name, name.substr(0, end + 4)))
        return true;
    }
    // The module line's configuration and its counters' baselines.
    if (folder == lines_[0] && (name.ends_with(".CFG") || name == "PRIEM.BIN")) return true;
    return (folder == lines_[1] && Numbered(name, "MN", ".TRD", 4)) ||
           (folder == lines_[2] && Numbered(name, "FILE", ".TXT", 4)) ||
           (folder == lines_[3] && Numbered(name, "OTCH", ".RPT", 4)) ||
           (folder == lines_[4] && name == UpperName(kQenAllDataTxt));
  }

 private:
  std::string station_;
  std::string finalIni_;
  std::string lines_[5];  // empty: no folder, which no place is
};

}  // namespace

bool TakesKeptFilesPlace(std::string_view windowsPath, const platform::TStringList& folders, std::string_view own) {
  const TKeptPlaces kept(folders);
  const std::string place = platform::WritePlace(platform::MapPath(windowsPath));
  const std::string ownPlace = own.empty() ? std::string() : PlaceOf(own);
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
