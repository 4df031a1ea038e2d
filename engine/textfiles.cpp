// The engine's text files: the start-up load and shutdown save of every
// engine file, the folder and printer-alias lists, the text copies written on
// request (constants, latest periods, report rings, all data, calibration
// table, parameter names), and the writing of text files with the I/O code
// of a failure in the alarm list.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "engine/FileNames.h"
#include "engine/QenCalcA.h"
#include "engine/SectionLines.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"

namespace {

const std::string kWriteError = "Ошибка записи в файл: ";

// The I/O code of a failed write as the station's messages give it: the code
// the failure has under Windows.
//
//   errno                                    code  under Windows
//   ENOENT, ENOTDIR, ENAMETOOLONG, ELOOP        3  path not found
//   EMFILE, ENFILE                              4  too many open files
//   EACCES, EPERM, EISDIR, ETXTBSY              5  access denied
//   EROFS                                      19  medium write-protected
//   EBUSY                                      32  file in use by another process
//   ENOSPC, EDQUOT                            112  disk full
//   any other (EIO, EFBIG, ...)               101  disk write error
int IoCode(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return 5;
    case EROFS: return 19;
    case EBUSY: return 32;
    case ENOSPC:
    case EDQUOT: return 112;
    default: return 101;
  }
}

// Makes the folder of a file (mapped path) level by level. A folder that
// cannot be made shows in the write that follows.
void MakeFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) platform::ForceDirectories(path.substr(0, slash));
}

std::string Lines(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& l : lines) qen::AppendLine(out, l);
  return out;
}

}  // namespace

// ---- Writing ---------------------------------------------------------------------------------

namespace {

std::string WriteErrorLine(int Err, const char* Kind, const std::string& FileName) {
  return "Ошибка " + std::to_string(IoCode(Err)) + " записи в " + Kind + ": " + FileName;
}

}  // namespace

bool TQenCalcA::WriteTextFile(const std::string& FileName, const std::string& Text, const char* Kind, TSave When) {
  const int err = WriteStoredFile(FileName, platform::ToCp1251(Text), platform::kNewFileShared, When);
  return NoteWrite(FileName, err, WriteErrorLine(err, Kind, FileName));
}

bool TQenCalcA::AppendTextFile(const std::string& FileName, const std::string& Text, const char* Kind) {
  const std::string path = platform::MapPath(FileName);
  MakeFolderOf(path);
  const int err = platform::AppendToFile(path, platform::ToCp1251(Text));
  return NoteWrite(FileName, err, WriteErrorLine(err, Kind, FileName));
}

std::string TQenCalcA::PathLine(int n) const { return n < D.ListPathFile.Count() ? D.ListPathFile[n] : std::string(); }

// ---- Text lists ------------------------------------------------------------------------------

bool TQenCalcA::LoadTextList(platform::TStringList& List, const std::string& FileName) {
  std::string bytes;
  if (ReadStoredFile(FileName, bytes, qen::kMaxListFileBytes) != TRead::Read) return false;
  platform::TStringList read;
  read.SetText(platform::FromCp1251(bytes));
  if (!qen::TextListFits(read)) {
    KeepAside(qen::kFileTooLarge, FileName);
    return false;
  }
  List = std::move(read);
  // The list as read: one that stays as it is is never written back, in
  // whatever line ends its file has.
  Files.Holds(platform::MapPath(FileName), TextListBytes(List));
  return true;
}

std::string TQenCalcA::TextListBytes(const platform::TStringList& List) { return platform::ToCp1251(List.Text()); }

void TQenCalcA::SaveTextList(const platform::TStringList& List, const std::string& FileName, TSave When) {
  WriteBinFile(FileName, TextListBytes(List), platform::kNewFileShared, When);
}

// ---- Start-up and shutdown -------------------------------------------------------------------

void TQenCalcA::LoadList(platform::TStringList& List, const char* OldText, const char* File, const uint64_t& Added,
                         uint64_t Mark) {
  platform::TStringList read;
  bool taken = false;
  if (LoadTextList(read, OldText)) {
    std::remove(platform::MapPath(OldText).c_str());
    taken = true;
  }
  taken = LoadListFile(read, File) || taken;
  if (!taken) return;
  // Counted now, after the loads, which may themselves have added a line.
  const std::vector<std::string>& lines = List.Lines();
  const auto added = static_cast<std::ptrdiff_t>(std::min<uint64_t>(Added - Mark, lines.size()));
  const std::vector<std::string> kept(lines.end() - added, lines.end());
  List = std::move(read);
  for (const std::string& line : kept) qen::AddBoundedLine(List, line);
}

void TQenCalcA::LoadAllCst() {
  // Lines added before the lists are read (the alarm line of a damaged
  // constants file among them) stay, after the lines read: at start-up all
  // of them, later those of this load.
  const uint64_t izmenMark = ListsLoaded ? IzmenLinesAdded : 0;
  const uint64_t alarmMark = ListsLoaded ? AlarmLinesAdded : 0;
  LoadConst(qen::kQenConstBin);
  LoadTextList(D.ListPathFile, qen::kQenPathFileTxt);
  LoadTextList(D.ListAliasPrt, qen::kQenAliasPrtTxt);
  if (!ListsLoaded) RemoveLeftoverTemporaries();
  LoadOtchet(qen::kQenOtchetBin);
  LoadList(D.ListIzmen, qen::kQenIzmenTxt, qen::kQenIzmenBin, IzmenLinesAdded, izmenMark);
  LoadList(D.ListAlarm, qen::kQenAlarmTxt, qen::kQenAlarmBin, AlarmLinesAdded, alarmMark);
  ListsLoaded = true;
  ReportMasterParol();
  LoadRepData(qen::kQenRepDataBin);
  LoadTekRepD(qen::kQenTekRepDBin);
  D.Mgn.KontQen.State[TMgnKontQen::kLink] = 1;
  AddAlarmLine("Повторный запуск комплекса! ");
  MarkRunning();
  LoadMadeImpPrb(qen::kMadeImpPrbBin);
  LoadExtCnst(qen::kExtCnstBin);
  StartSavingOnChange();
}

void TQenCalcA::RemoveLeftoverTemporaries() const {
  // The station's own folder, the root (the window's settings), and the
  // folders of the files written whole from the folder list: the module
  // line's, the archive's and the all-data file's.
  platform::RemoveLeftoverTemporaries(platform::MapPath(qen::kQenFolder));
  platform::RemoveLeftoverTemporaries(platform::QenRoot());
  for (int line : {0, 3, 4})
    platform::RemoveLeftoverTemporaries(platform::MapPath(qen::FolderFile(PathLine(line), "")));
}

void TQenCalcA::SaveAllCst() {
  constexpr TSave kChanged = TSave::IfChanged;
  if (!D.HourClosed) WriteArchive(false, kChanged);
  SaveConst(qen::kQenConstBin, kChanged);
  SaveTextList(D.ListPathFile, qen::kQenPathFileTxt, kChanged);
  SaveTextList(D.ListAliasPrt, qen::kQenAliasPrtTxt, kChanged);
  SaveOtchet(qen::kQenOtchetBin, kChanged);
  SaveListFile(D.ListIzmen, qen::kQenIzmenBin, kChanged);
  SaveListFile(D.ListAlarm, qen::kQenAlarmBin, kChanged);
  SaveRepData(qen::kQenRepDataBin, kChanged);
  SaveExtCnst(qen::kExtCnstBin, kChanged);
  SavedAll = true;
}

// ---- Text copies on request ------------------------------------------------------------------

void TQenCalcA::SaveFlaggedFiles() {
  const int32_t bits = D.SaveBits;
  if (bits & qen::kSaveConstText)
    WriteTextFile(qen::kQenConstTxt, StrAllCstData() + StrAllVskConst(), "текстовый файл констант");
  if (bits & qen::kSaveArchive) WriteArchive(true);
  if (bits & qen::kSaveTekRepData)
    WriteTextFile(qen::kQenTekRepDataTxt, StrRepDataTekOtch(), "файл текущ. накопл. данных");
  if (bits & qen::kSaveRepData) WriteTextFile(qen::kQenRepDataTxt, StrRepData(), "файл накопл. данных");
  if (bits & qen::kSaveAllData) {
    const std::string folder = PathLine(4);
    WriteTextFile(qen::FolderFile(folder, qen::kQenAllDataTxt), StrAllData(), "файл среза всех данных");
  }
  if (bits & qen::kSaveKoefTpr) WriteKoefTprTable(D.LastKoefFileLine);
  D.SaveBits = 0;
}

void TQenCalcA::WriteKoefTprTable(int Line) {
  const std::string n = std::to_string(Line + 1);
  WriteTextFile(platform::FillName(qen::kKoefTprTbl, n),
                StrKoefTprTable(Line) + Lines({"Реквизиты", std::to_string(GetCstSum(TCstSum::kStation)), n,
                                               std::to_string(GetCstTpr(Line, 0))}),
                "файл коэфф. поверки");
}

void TQenCalcA::SavePrmNames() { WriteTextFile(qen::kQenPrmNamesNme, StrPrmNames(), "файл имён параметров"); }

void TQenCalcA::WriteOtchetText() {
  WriteTextFile(qen::kQenOtchetTxt, StrOtchet() + Lines({"FilePrmName:", qen::kQenPrmNamesNme, "EndFilePrmName"}),
                "файл сводных сут. отчетов");
}
