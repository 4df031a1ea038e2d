// The change commands of the text protocol: one table of command words, each
// with its handler. A change of one value tests its indexes and converts its
// value strictly before anything is changed, then answers the value read
// back as the read command gives it, so a refused value shows what is still
// stored. Block commands read a section text carried as one word.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string_view>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/FileNames.h"
#include "engine/KeptFiles.h"
#include "engine/QenCalcA.h"
#include "engine/TextCommand.h"
#include "engine/TextLimits.h"
#include "engine/WordHelpers.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"

namespace {

using TSection = TQenCalcA::TSection;

// An index over the lines configured.
constexpr int kLines = -1;

// One command line, its words read as a handler needs them.
struct TSetCmd {
  const std::string& Text;

  // Index argument i (0-based) from word i + 2; -1 when not given.
  int Index(int i) const { return IntArg(Text, i + 2); }
  std::string Word(int w) const { return ExtractFields(Text, w, 1); }
};

using TSetHandler = std::string (*)(TQenCalcA&, const TSetCmd&);

struct TSetCommand {
  const char* Word;
  TSetHandler Run;
};

bool IndexIn(const TQenCalcA& e, int index, int count) {
  return index >= 0 && index < (count == kLines ? e.GetCntTpr() : count);
}

template <class Setter>
struct TSetterValue;
template <class... P>
struct TSetterValue<void (TQenCalcA::*)(P...)> {
  using Type = std::tuple_element_t<sizeof...(P) - 1, std::tuple<P...>>;
};

enum class TRead { kStrict, kLikeIndex };

// A change of one value: the indexes from word 2 on, each below its count,
// then the value, an integer or a real as the setter takes it. kLikeIndex
// reads a value that is not an integer as -1 and leaves it to the setter.
template <TSection Reply, auto Setter, TRead Read, int... Counts>
std::string ChangeValue(TQenCalcA& e, const TSetCmd& c) {
  constexpr int n = sizeof...(Counts);
  constexpr std::array<int, n> counts{Counts...};
  std::array<int, n> index{};
  for (int i = 0; i < n; ++i) {
    index[i] = c.Index(i);
    if (!IndexIn(e, index[i], counts[i])) return {};
  }
  using TValue = typename TSetterValue<decltype(Setter)>::Type;
  std::optional<TValue> value;
  if constexpr (Read == TRead::kLikeIndex)
    value = c.Index(n);
  else if constexpr (std::is_same_v<TValue, int>)
    value = platform::ParseInt(c.Word(n + 2));
  else
    value = platform::ParseReal(c.Word(n + 2), e.D.DecSep);
  if (!value) return {};
  std::apply([&](auto... i) { (e.*Setter)(i..., *value); }, index);

  std::array<int, 3> at{-1, -1, -1};
  std::copy(index.begin(), index.end(), at.begin());
  return e.StrSectionValue(Reply, at[0], at[1], at[2]);
}

template <TSection Reply, auto Setter, int... Counts>
constexpr TSetHandler kSet = ChangeValue<Reply, Setter, TRead::kStrict, Counts...>;

// A refusal: its line goes to the exchange log (a path outside the
// station's folders) or to the alarm list (a limit), and the reply is "0".
std::string RefuseToLog(TQenCalcA& e, const std::string& line) {
  if (e.OnCommandRefused) e.OnCommandRefused(&e, line);
  return "0";
}

std::string RefuseToAlarms(TQenCalcA& e, const std::string& line) {
  e.NotifyAlarmLine(line);
  return "0";
}

// A line of a text list: the index (word 2) replaces that line or, from the
// list's count on, appends one; the text is words 3 to 12 with the blanks
// between them. The reply is the line stored. A line of a folder list names
// a folder that the station's files go to: one outside its folders is
// refused.
template <platform::TStringList TQenState::*List, bool Folders>
std::string ChangeListLine(TQenCalcA& e, const TSetCmd& c) {
  const int index = c.Index(0);
  const std::string text = ExtractFields(c.Text, 3, 10);
  if (index < 0 || text.empty()) return {};
  const std::string word = c.Word(1);
  platform::TStringList& list = e.D.*List;
  if (!qen::TextLineFits(text))
    return RefuseToAlarms(e, word + ": отказ, строка длиннее " + std::to_string(qen::kMaxTextLine) + " знаков");
  if (index >= list.Count() && list.Count() >= qen::kMaxTextLines)
    return RefuseToAlarms(e, word + ": отказ, в списке уже " + std::to_string(qen::kMaxTextLines) + " строк");
  if (Folders && !platform::StaysBelowRoot(text)) return RefuseToLog(e, platform::PathRefusal(word, text));
  if (Folders && qen::TakesKeptFilesPlace(text, list)) return RefuseToLog(e, qen::KeptFileRefusal(word, text));
  if (index < list.Count())
    list[index] = text;
  else
    list.Add(text);
  return text;
}

// The value lines of a block argument: the lines between its header and its
// end line, both found by whole-line comparison without regard to case.
// Without a header the values begin at the first line; without an end line
// there are none.
std::vector<std::string> BlockValues(const std::string& block, std::string_view header, std::string_view end) {
  platform::TStringList lines;
  lines.SetText(block);
  auto find = [&](std::string_view name) {
    for (int i = 0; i < lines.Count(); ++i)
      if (SameWord(lines[i], name)) return i;
    return -1;
  };
  const int h = find(header);
  const int e = find(end);
  if (e - 1 < h + 1) return {};
  return {lines.Lines().begin() + (h + 1), lines.Lines().begin() + e};
}

// A block value in the engine's own decimal separator.
double BlockReal(const std::string& line, char sep) { return StrToFloatWithDefault(line, 0, sep); }

// The 24 values of an ABC table, range by range, each through `set`.
template <class Set>
void ReadAbcBlock(const std::vector<std::string>& values, char sep, Set set) {
  const int count = std::min<int>(static_cast<int>(values.size()), qen::kRangesAbc * TAbcRange::kCount);
  for (int k = 0; k < count; ++k) set(k / TAbcRange::kCount, k % TAbcRange::kCount, BlockReal(values[k], sep));
}

// Pairs of F/nu and K lines, at most `limit` of them, each through `set`.
template <class Set>
void ReadPointPairs(const std::vector<std::string>& values, int limit, char sep, Set set) {
  const int count = std::min<int>(static_cast<int>(values.size()) / 2, limit);
  for (int i = 0; i < count; ++i) set(i, BlockReal(values[2 * i], sep), BlockReal(values[2 * i + 1], sep));
}

std::string SetAllKoefTpr(TQenCalcA& e, const TSetCmd& c) {
  const int line = c.Index(0);
  if (line == -1) return {};
  ReadAbcBlock(BlockValues(c.Word(3), "KoefTpr:", "EndKoefTpr"), e.D.DecSep,
               [&](int range, int coef, double v) { e.SetKoefTpr(line, range, coef, v); });
  return "1";
}

std::string SetAllCopyAbc(TQenCalcA& e, const TSetCmd& c) {
  ReadAbcBlock(BlockValues(c.Word(2), "CopyAbc:", "EndCopyAbc"), e.D.DecSep,
               [&](int range, int coef, double v) { e.SetCopyAbc(range, coef, v); });
  return "1";
}

std::string SetAllPointTpr(TQenCalcA& e, const TSetCmd& c) {
  const int line = c.Index(0);
  ReadPointPairs(BlockValues(c.Word(3), "PointTpr:", "EndPointTpr"), qen::kPointsTpr, e.D.DecSep,
                 [&](int point, double fnu, double k) {
                   e.SetPointTpr(line, 0, point, fnu);
                   e.SetPointTpr(line, 1, point, k);
                 });
  return {};
}

constexpr int kAddPairs = 22;

// Each pair goes whole into one free point: added value by value, a free
// point holding a stray K would take the F/nu and pass the K to the next one.
std::string AddAllPointTpr(TQenCalcA& e, const TSetCmd& c) {
  const int line = c.Index(0);
  ReadPointPairs(BlockValues(c.Word(3), "PointTpr:", "EndPointTpr"), kAddPairs, e.D.DecSep,
                 [&](int, double fnu, double k) { e.AddPairPointTpr(line, fnu, k); });
  return {};
}

std::string UpdateAbc(TQenCalcA& e, const TSetCmd& c) {
  const int line = c.Index(0);
  if (!IndexIn(e, line, kLines)) return {};
  e.UpdateAbc(line);
  return "1";
}

std::string UstKdTpr(TQenCalcA& e, const TSetCmd& c) {
  const int line = c.Index(0);
  if (!IndexIn(e, line, kLines)) return {};
  e.UstKdTpr(line);
  return e.StrSectionValue(TSection::KdTpr, line);
}

// A "SaveStr" command sets its bit of the save-flag word and has the flagged
// files written at once; a file that cannot be written is an alarm line.
template <int Bit>
std::string SaveStr(TQenCalcA& e, const TSetCmd&) {
  e.D.SaveBits |= Bit;
  e.SaveFlaggedFiles();
  return "1";
}

std::string SaveStrKoefTpr(TQenCalcA& e, const TSetCmd& c) {
  const int line = c.Index(0);
  if (!IndexIn(e, line, kLines)) return {};
  e.D.LastKoefFileLine = line;
  return SaveStr<qen::kSaveKoefTpr>(e, c);
}

// Whether some user who may read the folder list (its file, or a new one)
// may not read the file at `path`: its lines would be shown to them.
bool KeptFromListReaders(const std::string& path) {
  struct stat src{}, list{};
  if (::stat(path.c_str(), &src) != 0) return true;
  const mode_t readers = ::stat(platform::MapPath(qen::kQenPathFileTxt).c_str(), &list) == 0
                             ? list.st_mode
                             : platform::NewFileMode(platform::kNewFileShared);
  return (readers & ~src.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

// The folder list from a file below the station's folders, whose every line
// names a folder there too. A file that exists but cannot be read is the
// caller's failure; the folder list keeps its lines.
std::string LoadPathFile(TQenCalcA& e, const TSetCmd& c) {
  const std::string name = c.Word(2);
  const std::string word = c.Word(1);
  if (!platform::StaysBelowRoot(name)) return RefuseToLog(e, platform::PathRefusal(word, name));
  const std::string path = platform::MapPath(name);
  if (!platform::FileExists(path)) return "1";
  if (KeptFromListReaders(path))
    return RefuseToLog(e, word + ": отказ, файл закрыт от других пользователей: " + name);
  std::string bytes;
  if (const int err = platform::ReadFileWhole(path, bytes, qen::kMaxListFileBytes); err == EFBIG)
    return RefuseToAlarms(e, word + ": отказ, файл больше допустимого: " + name);
  else if (err != 0)
    throw std::system_error(err, std::generic_category(), word + " " + name);
  platform::TStringList lines;
  lines.SetText(platform::FromCp1251(bytes));
  if (!qen::TextListFits(lines)) return RefuseToAlarms(e, word + ": отказ, файл больше допустимого: " + name);
  for (const std::string& line : lines.Lines()) {
    if (!platform::StaysBelowRoot(line)) return RefuseToLog(e, platform::PathRefusal(word, line) + " (" + name + ")");
    if (qen::TakesKeptFilesPlace(line, lines))
      return RefuseToLog(e, qen::KeptFileRefusal(word, line) + " (" + name + ")");
  }
  e.D.ListPathFile = lines;
  return "1";
}

// The constants, the password hashes among them, into a file below the
// station's folders that is no other file of the station's; "0" when it is
// refused or cannot be written.
std::string SaveConst(TQenCalcA& e, const TSetCmd& c) {
  const std::string name = c.Word(2);
  if (!platform::StaysBelowRoot(name)) return RefuseToLog(e, platform::PathRefusal(c.Word(1), name));
  if (qen::TakesKeptFilesPlace(name, e.D.ListPathFile, qen::kQenConstBin))
    return RefuseToLog(e, qen::KeptFileRefusal(c.Word(1), name));
  return e.SaveConst(name) ? "1" : "0";
}

constexpr TSetCommand kSetCommands[] = {
    {"CmdLoadAllCst",
     [](TQenCalcA& e, const TSetCmd&) -> std::string {
       e.LoadAllCst();
       return "1";
     }},
    {"CmdSaveAllCst",
     [](TQenCalcA& e, const TSetCmd&) -> std::string {
       e.SaveAllCst();
       return "1";
     }},
    {"LoadPathFile", LoadPathFile},
    {"SetStrPathFile", ChangeListLine<&TQenState::ListPathFile, true>},
    {"SetStrAliasPrt", ChangeListLine<&TQenState::ListAliasPrt, false>},
    {"SaveConst", SaveConst},
    {"SaveStrConst", SaveStr<qen::kSaveConstText>},
    {"SaveStrPrtOtch", SaveStr<qen::kSaveArchive>},
    {"SaveStrTekRepData", SaveStr<qen::kSaveTekRepData>},
    {"SaveStrRepData", SaveStr<qen::kSaveRepData>},
    {"SaveStrAllData", SaveStr<qen::kSaveAllData>},
    {"SaveStrKoefTpr", SaveStrKoefTpr},
    {"UpdateAbc", UpdateAbc},
    {"UstKdTpr", UstKdTpr},
    // A missing password stores an empty entry, which no check matches.
    {"SetChangeParol",
     [](TQenCalcA& e, const TSetCmd& c) -> std::string {
       return e.SetChangeParol(c.Index(0), c.Word(3)) ? "1" : "0";
     }},
    {"SetKodParol",
     [](TQenCalcA& e, const TSetCmd& c) {
       e.D.KodParol = c.Index(0);
       return std::to_string(e.D.KodParol);
     }},
    {"SetCstSum", kSet<TSection::CstSum, &TQenCalcA::SetCstSum, TCstSum::kCount>},
    {"SetAlarmCom", kSet<TSection::AlarmCom, &TQenCalcA::SetAlarmCom, 22>},
    {"SetRuchAbc", kSet<TSection::RuchAbc, &TQenCalcA::SetRuchAbc, 3>},
    {"SetCstTpr", ChangeValue<TSection::CstTpr, &TQenCalcA::SetCstTpr, TRead::kLikeIndex, kLines, 5>},
    {"SetAllKoefTpr", SetAllKoefTpr},
    {"SetKoefTpr", kSet<TSection::KoefTpr, &TQenCalcA::SetKoefTpr, kLines, qen::kRangesAbc, TAbcRange::kCount>},
    {"SetKoefDns", kSet<TSection::KoefDns, &TQenCalcA::SetKoefDns, 2, TKoefDns::kCount>},
    {"SetKoefVsk", kSet<TSection::KoefVsk, &TQenCalcA::SetKoefVsk, 2, 3>},
    {"AddAllPointTpr", AddAllPointTpr},
    {"SetAllPointTpr", SetAllPointTpr},
    {"SetPointTpr", kSet<TSection::PointTpr, &TQenCalcA::SetPointTpr, kLines, 2, qen::kPointsTpr>},
    {"ClearCopyAbc",
     [](TQenCalcA& e, const TSetCmd&) -> std::string {
       e.ClearCopyAbc();
       return "1";
     }},
    {"SetAllCopyAbc", SetAllCopyAbc},
    {"SetCopyAbc", kSet<TSection::CopyAbc, &TQenCalcA::SetCopyAbc, qen::kRangesAbc, TAbcRange::kCount>},
    {"SetKeySum", kSet<TSection::KeySum, &TQenCalcA::SetKeySum, 2>},
    {"SetKeyBkk", kSet<TSection::KeyBkk, &TQenCalcA::SetKeyBkk, 2>},
    {"SetKeyTpr", kSet<TSection::KeyTpr, &TQenCalcA::SetKeyTpr, kLines, 4>},
    // Item 4 passes here and is refused by the setter; the reply reads item 3.
    {"SetKeyDns", kSet<TSection::KeyDns, &TQenCalcA::SetKeyDns, 2, 5>},
    {"SetKeyVsk", kSet<TSection::KeyVsk, &TQenCalcA::SetKeyVsk, 2, 4>},
    {"SetValueKeySum", kSet<TSection::ValKeySum, &TQenCalcA::SetValueKeySum, 2>},
    {"SetValueKeyBkk", kSet<TSection::ValKeyBkk, &TQenCalcA::SetValueKeyBkk, 2>},
    {"SetValueKeyTpr", kSet<TSection::ValKeyTpr, &TQenCalcA::SetValueKeyTpr, kLines, 4>},
    {"SetValueKeyDns", kSet<TSection::ValKeyDns, &TQenCalcA::SetValueKeyDns, 2, 5>},
    {"SetValueKeyVsk", kSet<TSection::ValKeyVsk, &TQenCalcA::SetValueKeyVsk, 2, 4>},
    {"SetMgnDataTpr", kSet<TSection::MgnDataTpr, &TQenCalcA::SetMgnDataTpr, kLines, 14>},
    {"SetMgnDataDns", kSet<TSection::MgnDataDns, &TQenCalcA::SetMgnDataDns, 2, 4>},
    {"SetMgnDataVsk", kSet<TSection::MgnDataVsk, &TQenCalcA::SetMgnDataVsk, 2, 4>},
    {"SetCstPrb", kSet<TSection::CstPrb, &TQenCalcA::SetCstPrb, 2>},
    {"SetMgnDataSum", kSet<TSection::MgnDataSum, &TQenCalcA::SetMgnDataSum, 12>},
    {"SetMgnComBkk", kSet<TSection::MgnComBkk, &TQenCalcA::SetMgnComBkk, 10>},
    {"SetMgnKontBkk", kSet<TSection::MgnKontBkk, &TQenCalcA::SetMgnKontBkk, 7>},
    {"SetMgnKontQen", kSet<TSection::MgnKontQen, &TQenCalcA::SetMgnKontQen, 10>},
};

}  // namespace

std::string TQenCalcA::SetStrData(const std::string& Command) {
  const std::string word = ExtractFields(Command, 1, 1);
  if (word.empty()) return {};
  const TSetCmd cmd{Command};
  for (const TSetCommand& c : kSetCommands)
    if (SameWord(word, c.Word)) return c.Run(*this, cmd);
  return {};
}
