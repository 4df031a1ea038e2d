#pragma once
// The engine's files under their standard names.
#include <string>

namespace qen {

inline constexpr char kQenFolder[] = "c:\\Fel\\Qen\\";
inline constexpr char kQenConstBin[] = "c:\\Fel\\Qen\\QenConst.bin";
inline constexpr char kQenOtchetBin[] = "c:\\Fel\\Qen\\QenOtchet.bin";
inline constexpr char kQenRepDataBin[] = "c:\\Fel\\Qen\\QenRepData.bin";
inline constexpr char kQenTekRepDBin[] = "c:\\Fel\\Qen\\QenTekRepD.bin";
inline constexpr char kMadeImpPrbBin[] = "c:\\Fel\\Qen\\MadeImpPrb.bin";
inline constexpr char kExtCnstBin[] = "c:\\Fel\\Qen\\ExtCnst.bin";
inline constexpr char kQenIzmenBin[] = "c:\\Fel\\Qen\\QenIzmen.bin";
inline constexpr char kQenAlarmBin[] = "c:\\Fel\\Qen\\QenAlarm.bin";
// Present while the program runs: left behind, it tells the next start that
// the run ended without its shutdown save.
inline constexpr char kQenRunFlg[] = "c:\\Fel\\Qen\\QenRun.flg";
// Text files.
inline constexpr char kQenPathFileTxt[] = "c:\\Fel\\Qen\\QenPathFile.txt";
inline constexpr char kQenAliasPrtTxt[] = "c:\\Fel\\Qen\\QenAliasPrt.txt";
inline constexpr char kQenIzmenTxt[] = "c:\\Fel\\Qen\\QenIzmen.txt";   // older change log, read once
inline constexpr char kQenAlarmTxt[] = "c:\\Fel\\Qen\\QenAlarm.txt";   // older alarm list, read once
inline constexpr char kQenOtchetTxt[] = "c:\\Fel\\Qen\\QenOtchet.txt";
inline constexpr char kQenPrmNamesNme[] = "c:\\Fel\\Qen\\QenPrmNames.nme";
inline constexpr char kQenConstTxt[] = "c:\\Fel\\Qen\\QenConst.txt";
inline constexpr char kQenTekRepDataTxt[] = "c:\\Fel\\Qen\\QenTekRepData.txt";
inline constexpr char kQenRepDataTxt[] = "c:\\Fel\\Qen\\QenRepData.txt";
inline constexpr char kQenAllDataTxt[] = "QenAllData.txt";  // in the folder of line 4
inline constexpr char kKoefTprTbl[] = "c:\\Fel\\Qen\\KoefTpr";    // + line number + ".tbl"
// Constants of the older layout, read once when "QenConst.bin" does not exist yet.
inline constexpr char kOldConstFolder[] = "c:\\Feln\\";

// A file in a folder of the folder list: the folder, a "\" when it does not
// end with one, and the name; an empty folder is the current folder.
inline std::string FolderFile(const std::string& Folder, const std::string& Name) {
  if (Folder.empty() || Folder.back() == '\\' || Folder.back() == '/') return Folder + Name;
  return Folder + "\\" + Name;
}

}  // namespace qen
