#pragma once
// The engine's files under their standard names, taken from the station's
// list of its own files (platform/StationFiles.h).
#include <string>

#include "platform/StationFiles.h"

namespace qen {

using platform::StationFile;
using platform::TFileHome;

inline constexpr char kQenFolder[] = "c:\\Fel\\Qen\\";
inline constexpr const char* kQenConstBin = StationFile(TFileHome::Named, "c:\\Fel\\Qen\\QenConst.bin");
inline constexpr const char* kQenOtchetBin = StationFile(TFileHome::Named, "c:\\Fel\\Qen\\QenOtchet.bin");
inline constexpr const char* kQenRepDataBin = StationFile(TFileHome::Named, "c:\\Fel\\Qen\\QenRepData.bin");
inline constexpr const char* kQenTekRepDBin = StationFile(TFileHome::Named, "c:\\Fel\\Qen\\QenTekRepD.bin");
inline constexpr const char* kMadeImpPrbBin = StationFile(TFileHome::Named, "c:\\Fel\\Qen\\MadeImpPrb.bin");
inline constexpr const char* kExtCnstBin = StationFile(TFileHome::Named, "c:\\Fel\\Qen\\ExtCnst.bin");
inline constexpr const char* kQenIzmenBin = StationFile(TFileHome::Named, "c:\\Fel\\Qen\\QenIzmen.bin");
inline constexpr const char* kQenAlarmBin = StationFile(TFileHome::Named, "c:\\Fel\\Qen\\QenAlarm.bin");
// Present while the program runs: left behind, it tells the next start that
// the run ended without its shutdown save.
inline constexpr const char* kQenRunFlg = StationFile(TFileHome::Named, "c:\\Fel\\Qen\\QenRun.flg");
// Text files; the older change log and alarm list are read once.
inline constexpr const char* kQenPathFileTxt = StationFile(TFileHome::Named, "c:\\Fel\\Qen\\QenPathFile.txt");
inline constexpr const char* kQenAliasPrtTxt = StationFile(TFileHome::Named, "c:\\Fel\\Qen\\QenAliasPrt.txt");
inline constexpr const char* kQenIzmenTxt = StationFile(TFileHome::Named, "c:\\Fel\\Qen\\QenIzmen.txt");
inline constexpr const char* kQenAlarmTxt = StationFile(TFileHome::Named, "c:\\Fel\\Qen\\QenAlarm.txt");
inline constexpr const char* kQenOtchetTxt = StationFile(TFileHome::Named, "c:\\Fel\\Qen\\QenOtchet.txt");
inline constexpr const char* kQenPrmNamesNme = StationFile(TFileHome::Named, "c:\\Fel\\Qen\\QenPrmNames.nme");
inline constexpr const char* kQenConstTxt = StationFile(TFileHome::Named, "c:\\Fel\\Qen\\QenConst.txt");
inline constexpr const char* kQenTekRepDataTxt = StationFile(TFileHome::Named, "c:\\Fel\\Qen\\QenTekRepData.txt");
inline constexpr const char* kQenRepDataTxt = StationFile(TFileHome::Named, "c:\\Fel\\Qen\\QenRepData.txt");
// The calibration table of a line: its number in place of the '*'.
inline constexpr const char* kKoefTprTbl = StationFile(TFileHome::Named, "c:\\Fel\\Qen\\KoefTpr*.tbl");
// The files of the folders of the folder list.
inline constexpr const char* kQenAllDataTxt = StationFile(TFileHome::AllData, "QenAllData.txt");
inline constexpr const char* kTrendFile = StationFile(TFileHome::Trends, "Mn####.trd");
inline constexpr const char* kDbLinesFile = StationFile(TFileHome::DbLines, "file####.txt");
inline constexpr const char* kArchiveFile = StationFile(TFileHome::Archives, "Otch####.rpt");
// Constants of the older layout, read once when "QenConst.bin" does not exist yet.
inline constexpr char kOldConstFolder[] = "c:\\Feln\\";

// A file in a folder of the folder list: the folder, a "\" when it does not
// end with one, and the name; an empty folder is the current folder.
inline std::string FolderFile(const std::string& Folder, const std::string& Name) {
  if (Folder.empty() || Folder.back() == '\\' || Folder.back() == '/') return Folder + Name;
  return Folder + "\\" + Name;
}

}  // namespace qen
