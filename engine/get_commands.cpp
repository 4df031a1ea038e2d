// The read commands of the text protocol: one table of command words, each
// with the rule that turns the arguments given into its reply.
#include <array>

#include "engine/QenCalcA.h"
#include "engine/TextCommand.h"
#include "engine/WordHelpers.h"

namespace {

using TSection = TQenCalcA::TSection;

constexpr int kArgWords = 4;

// Words 2..5 of a command as integers, -1 when missing or not an integer.
struct TGetArgs {
  std::array<int, kArgWords> N{};
  const std::string& Command;

  // Word `n` (1-based) as text, empty when missing.
  std::string Word(int n) const { return ExtractFields(Command, n, 1); }

  // Arguments given, counted from the left up to the first missing one: an
  // argument after a missing one is ignored.
  int Given() const {
    int n = 0;
    while (n < kArgWords && N[n] != -1) ++n;
    return n;
  }
};

using TGetReply = std::string (*)(TQenCalcA&, const TGetArgs&);

struct TGetCommand {
  const char* Word;
  TGetReply Reply;
};

// A section reply: with ValueArgs arguments one value, with BlockArgs one
// block, with fewer the whole section (0 for either: that reply does not exist).
template <TSection S, int BlockArgs, int ValueArgs>
std::string SectionReply(TQenCalcA& e, const TGetArgs& a) {
  const int given = a.Given();
  if (ValueArgs > 0 && given >= ValueArgs) return e.StrSectionValue(S, a.N[0], a.N[1], a.N[2]);
  if (BlockArgs > 0 && given >= BlockArgs) return e.StrSectionBlock(S, a.N[0]);
  return e.StrSection(S);
}

template <TSection S>
constexpr TGetReply kWhole = SectionReply<S, 0, 0>;
template <TSection S>
constexpr TGetReply kFlat = SectionReply<S, 0, 1>;
template <TSection S>
constexpr TGetReply kPerLine = SectionReply<S, 1, 2>;

template <TSection S>
constexpr TGetReply kValueOrWhole = SectionReply<S, 0, 2>;

// The report commands: each argument given narrows the reply one level.
std::string RepDataReply(TQenCalcA& e, const TGetArgs& a) {
  const auto& n = a.N;
  switch (a.Given()) {
    case 0: return e.StrRepData();
    case 1: return e.StrRepDataLine(n[0]);
    case 2: return e.StrRepDataRange(n[0], n[1]);
    case 3: return e.StrRepDataPage(n[0], n[1], n[2]);
    default: return e.StrRepDataValue(n[0], n[1], n[2], n[3]);
  }
}

std::string RepDTReply(TQenCalcA& e, const TGetArgs& a) {
  switch (a.Given()) {
    case 0: return e.StrRepDT();
    case 1: return e.StrRepDTRange(a.N[0]);
    default: return e.StrRepDTSlot(a.N[0], a.N[1]);
  }
}

std::string PrtOtchReply(TQenCalcA& e, const TGetArgs& a) {
  const auto& n = a.N;
  switch (a.Given()) {
    case 0: return e.StrPrtOtch();
    case 1: return e.StrPrtOtchTable(n[0]);
    case 2: return e.StrPrtOtchPage(n[0], n[1]);
    case 3: return e.StrPrtOtchLine(n[0], n[1], n[2]);
    default: return e.StrPrtOtchValue(n[0], n[1], n[2], n[3]);
  }
}

constexpr TGetCommand kGetCommands[] = {
    {"GetAllData", kWhole<TSection::AllData>},
    {"GetRepDataTekOtch", [](TQenCalcA& e, const TGetArgs&) { return e.StrRepDataTekOtch(); }},
    {"GetAllMgnData", kWhole<TSection::AllMgnData>},
    {"GetAllCstData", kWhole<TSection::AllCstData>},
    {"GetListSend", kWhole<TSection::ListSend>},
    {"GetListRecieve", kWhole<TSection::ListRecieve>},
    {"GetListPathFile", kWhole<TSection::PathFile>},
    {"GetListAliasPrt", kWhole<TSection::AliasPrt>},
    {"GetListAlarm", kWhole<TSection::ListAlarm>},
    {"GetListIzmen", kWhole<TSection::ListIzmen>},
    // The slot holding the password of word 2; KodParol stays as it is.
    {"GetCheckParol",
     [](TQenCalcA& e, const TGetArgs& a) {
       const std::string password = a.Word(2);
       return std::to_string(password.empty() ? -1 : e.GetCheckParol(password));
     }},
    // Level A and the password of word 3; a check with a level stores the slot found in KodParol.
    {"GetCheckTrueParol",
     [](TQenCalcA& e, const TGetArgs& a) -> std::string {
       if (a.Given() < 1) return "0";
       return e.GetCheckTrueParol(a.N[0], a.Word(3)) ? "1" : "0";
     }},
    {"GetKodParol", [](TQenCalcA& e, const TGetArgs&) { return std::to_string(e.D.KodParol); }},
    {"GetNumPovTpr", [](TQenCalcA& e, const TGetArgs&) { return std::to_string(e.D.NumPovTpr); }},
    {"GetFlagAlarmTpr", kPerLine<TSection::FlagAlarmTpr>},
    {"GetAlarmTpr", kPerLine<TSection::AlarmTpr>},
    {"GetAlarmCom", kFlat<TSection::AlarmCom>},
    {"GetCstSum", kFlat<TSection::CstSum>},
    {"GetKdTpr", kFlat<TSection::KdTpr>},
    {"GetRuchAbc", kFlat<TSection::RuchAbc>},
    {"GetCstTpr", kPerLine<TSection::CstTpr>},
    {"GetKoefTpr", SectionReply<TSection::KoefTpr, 1, 3>},
    {"GetKoefDns", kPerLine<TSection::KoefDns>},
    {"GetPointTpr", SectionReply<TSection::PointTpr, 1, 3>},
    {"GetCopyAbc", SectionReply<TSection::CopyAbc, 0, 2>},
    {"GetKeySum", kFlat<TSection::KeySum>},
    {"GetKeyBkk", kFlat<TSection::KeyBkk>},
    {"GetKeyTpr", kValueOrWhole<TSection::KeyTpr>},
    {"GetKeyDns", kValueOrWhole<TSection::KeyDns>},
    {"GetKeyVsk", kValueOrWhole<TSection::KeyVsk>},
    {"GetValueKeySum", kFlat<TSection::ValKeySum>},
    {"GetValueKeyBkk", kFlat<TSection::ValKeyBkk>},
    {"GetValueKeyTpr", kValueOrWhole<TSection::ValKeyTpr>},
    {"GetValueKeyDns", kValueOrWhole<TSection::ValKeyDns>},
    {"GetValueKeyVsk", kValueOrWhole<TSection::ValKeyVsk>},
    {"GetMgnDataTpr", kValueOrWhole<TSection::MgnDataTpr>},
    {"GetDataForSlich",
     [](TQenCalcA& e, const TGetArgs& a) { return a.Given() >= 1 ? e.StrDataForSlich(a.N[0]) : std::string(); }},
    {"GetCstForSlich",
     [](TQenCalcA& e, const TGetArgs& a) { return a.Given() >= 1 ? e.StrCstForSlich(a.N[0]) : std::string(); }},
    {"GetMgnDataDns", kValueOrWhole<TSection::MgnDataDns>},
    {"GetMgnDataVsk", kValueOrWhole<TSection::MgnDataVsk>},
    {"GetCstPrb", kFlat<TSection::CstPrb>},
    {"GetMgnDataPrb", kFlat<TSection::MgnDataPrb>},
    {"GetMgnDataSum", kFlat<TSection::MgnDataSum>},
    {"GetMgnComBkk", kFlat<TSection::MgnComBkk>},
    {"GetMgnKontBkk", kFlat<TSection::MgnKontBkk>},
    {"GetMgnKontQen", kFlat<TSection::MgnKontQen>},
    {"GetCntRepData", kFlat<TSection::CntRepData>},
    {"GetRepDT", RepDTReply},
    {"GetRepData", RepDataReply},
    {"GetTrendRepData",
     [](TQenCalcA& e, const TGetArgs& a) {
       return a.Given() >= 3 ? e.StrTrendRepData(a.N[0], a.N[1], a.N[2]) : std::string();
     }},
    {"GetPrtOtch", PrtOtchReply},
    {"GetNewStrMgnDataQen", [](TQenCalcA& e, const TGetArgs&) { return e.GetNewStrMgnDataQen(); }},
};

}  // namespace

std::string TQenCalcA::GetStrData(const std::string& Command) {
  const std::string word = ExtractFields(Command, 1, 1);
  if (word.empty()) return {};
  TGetArgs args{{}, Command};
  for (int i = 0; i < kArgWords; ++i) args.N[i] = IntArg(Command, i + 2);
  for (const TGetCommand& c : kGetCommands)
    if (SameWord(word, c.Word)) return c.Reply(*this, args);
  return {};
}
