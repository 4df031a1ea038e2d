#pragma once
// The station's own files: every file a program of the station writes or
// keeps, listed once here. A writer takes its file's name from this list
// through StationFile(), which does not compile for a name the list lacks;
// the check that keeps the text commands from writing over the station's
// files, or making a folder in their place, reads the same list. A file a
// new writer names is therefore guarded from the start.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The folder a file of the list lives in.
enum class TFileHome : unsigned char {
  Named,       // the name is a Windows path that gives its folder
  Root,        // $QEN_ROOT, the programs' working folder
  Session,     // the folder of the session's single-instance locks
  ModuleLine,  // the folders of the folder list, lines 0 to 4: the module
  Trends,      // line's configuration, the minute trends, the database
  DbLines,     // lines, the summary archive and the all-data file
  Archives,
  AllData,
};

// The line of the folder list that gives a home's folder; -1 for the others.
constexpr int FolderListLine(TFileHome home) {
  return home >= TFileHome::ModuleLine ? static_cast<int>(home) - static_cast<int>(TFileHome::ModuleLine) : -1;
}

struct TStationFile {
  TFileHome home;
  // In a name that varies, '#' stands for one decimal digit and '*' for one
  // or more characters of any kind.
  std::string_view name;
};

inline constexpr TStationFile kStationFiles[] = {
    // The engine's state, lists and texts, and its master password setting.
    {TFileHome::Named, "c:\\Fel\\Qen\\QenConst.bin"},
    {TFileHome::Named, "c:\\Fel\\Qen\\QenOtchet.bin"},
    {TFileHome::Named, "c:\\Fel\\Qen\\QenRepData.bin"},
    {TFileHome::Named, "c:\\Fel\\Qen\\QenRepData.sum"},
    {TFileHome::Named, "c:\\Fel\\Qen\\QenTekRepD.bin"},
    {TFileHome::Named, "c:\\Fel\\Qen\\MadeImpPrb.bin"},
    {TFileHome::Named, "c:\\Fel\\Qen\\ExtCnst.bin"},
    {TFileHome::Named, "c:\\Fel\\Qen\\QenIzmen.bin"},
    {TFileHome::Named, "c:\\Fel\\Qen\\QenAlarm.bin"},
    {TFileHome::Named, "c:\\Fel\\Qen\\QenRun.flg"},
    {TFileHome::Named, "c:\\Fel\\Qen\\QenPathFile.txt"},
    {TFileHome::Named, "c:\\Fel\\Qen\\QenAliasPrt.txt"},
    {TFileHome::Named, "c:\\Fel\\Qen\\QenIzmen.txt"},
    {TFileHome::Named, "c:\\Fel\\Qen\\QenAlarm.txt"},
    {TFileHome::Named, "c:\\Fel\\Qen\\QenOtchet.txt"},
    {TFileHome::Named, "c:\\Fel\\Qen\\QenPrmNames.nme"},
    {TFileHome::Named, "c:\\Fel\\Qen\\QenConst.txt"},
    {TFileHome::Named, "c:\\Fel\\Qen\\QenTekRepData.txt"},
    {TFileHome::Named, "c:\\Fel\\Qen\\QenRepData.txt"},
    {TFileHome::Named, "c:\\Fel\\Qen\\QenMaster.cfg"},
    {TFileHome::Named, "c:\\Fel\\Qen\\KoefTpr*.tbl"},
    // The window's alarm-sound list, which an outside player reads.
    {TFileHome::Named, "c:\\Fel\\Qen\\SndList.txt"},
    // The comparison program's result tables.
    {TFileHome::Named, "c:\\Fel\\Qen\\Slich\\Arhiv\\Slich####.tbl"},
    // The temperature modules' sensor tables of the site.
    {TFileHome::Named, "c:\\kalno\\cfg\\g1.cfg"},
    {TFileHome::Named, "c:\\kalno\\cfg\\corr1.cfg"},
    // The window's settings, the station folder's single-instance locks and
    // the drivers' data files.
    {TFileHome::Root, "final.ini"},
    {TFileHome::Root, "*.lock"},
    {TFileHome::Root, "tp*.dat"},
    {TFileHome::Session, "*.lock"},
    // The module line's configuration and its counters' baselines.
    {TFileHome::ModuleLine, "*.cfg"},
    {TFileHome::ModuleLine, "Priem.bin"},
    // The day's files: "<mm><dd>" in the name.
    {TFileHome::Trends, "Mn####.trd"},
    {TFileHome::DbLines, "file####.txt"},
    {TFileHome::Archives, "Otch####.rpt"},
    {TFileHome::AllData, "QenAllData.txt"},
};

// Whether `name` is one of those `pattern` stands for, letter case as given.
constexpr bool NameFits(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (std::size_t taken = 1; taken <= name.size(); ++taken)
      if (NameFits(pattern.substr(1), name.substr(taken))) return true;
    return false;
  }
  if (name.empty()) return false;
  const bool fits = pattern[0] == '#' ? name[0] >= '0' && name[0] <= '9' : pattern[0] == name[0];
  return fits && NameFits(pattern.substr(1), name.substr(1));
}

// The name of a station file as its writer writes it: a name, or a pattern
// to fill in with FillName, that the list has for that home. Any other name
// does not compile.
consteval const char* StationFile(TFileHome home, const char* name) {
  for (const TStationFile& file : kStationFiles)
    if (file.home == home && (file.name == name || NameFits(file.name, name))) return name;
  throw "not one of the station's files: add it to kStationFiles";
}

// A pattern's name with its varying part ('#'s or a '*') replaced by `part`.
std::string FillName(std::string_view pattern, std::string_view part);

// The folder of the home Root ($QEN_ROOT) or Session ($XDG_RUNTIME_DIR;
// without it, the shared /tmp); empty for the others.
std::string HomeFolder(TFileHome home);

}  // namespace platform
