// Section texts of the constants, the measured data and the text lists. One
// writer walks a table that gives each section its shape (flat, one block per
// line or instrument, nested groups), its number of value lines, the ranges
// of its single values and the accessor every value is read through.
#include <charconv>
#include <span>

#include "engine/QenCalcA.h"
#include "engine/SectionLines.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"

namespace {

using qen::AppendLine;
using TSection = TQenCalcA::TSection;
using TArgs = std::array<int, 3>;

// A count that follows the number of measuring lines.
constexpr int kLines = -1;

// Sets how a row's body is written: kValues reads each value through Get, kList copies the lines
// of a string list of the state, and kComposite appends other sections one after another.
enum class TShape { kValues, kList, kComposite };

// A part of a composite section, appended to its text.
using TChild = void (*)(const TQenCalcA&, std::string&);

// Wraps a section as a plain function pointer, so a composite table can list it; the child writes
// its own header and end line inside its parent.
template <TSection S>
void Child(const TQenCalcA& e, std::string& out) {
  e.AppendSection(S, out);
}

enum class TFormat { kInt, kReal };

struct TSectionDef {
  TSection Id;
  const char* Name;
  TShape Shape = TShape::kValues;
  int Blocks = 0;            // 0 flat; kLines one block per line; 2 one per instrument
  int Groups = 1;            // groups of value lines in a block (ABC ranges, point kinds)
  bool GroupBlocks = false;  // each group is a nested block "Name<i>_<g>:"
  // Rows and ItemRange differ on purpose: rows past ItemRange are written as "0", and items past
  // Rows are never written (MgnComBkk writes 6 of its 10).
  int Rows = 0;              // value lines per group
  int ItemRange = 0;         // the last index of a single value runs 0..ItemRange-1
  TFormat Format = TFormat::kReal;
  bool StampLines = false;   // the date and time of the current data come first
  // The value of (block, group, item), the indexes a section does not have left out.
  double (*Get)(const TQenCalcA&, const TArgs&) = nullptr;
  // Used only by kList rows; it points into the engine's state D.
  platform::TStringList TQenState::*List = nullptr;
  // Used only by kComposite rows; children run in table order.
  std::span<const TChild> Children{};
};

constexpr TChild kAllCstData[] = {Child<TSection::CstSum>,  Child<TSection::AlarmCom>, Child<TSection::CstPrb>,
                                  Child<TSection::KoefDns>, Child<TSection::KoefVsk>,  Child<TSection::CstTpr>,
                                  Child<TSection::AlarmTpr>, Child<TSection::CntRepData>};

// The last child is not a section of this table; it appends the current report data through its
// own writer.
constexpr TChild kAllMgnData[] = {
    Child<TSection::ListRecieve>, Child<TSection::ListSend>,   Child<TSection::MgnDataSum>, Child<TSection::MgnComBkk>,
    Child<TSection::MgnDataTpr>,  Child<TSection::MgnDataDns>, Child<TSection::MgnDataVsk>, Child<TSection::MgnDataPrb>,
    Child<TSection::KeySum>,      Child<TSection::KeyBkk>,     Child<TSection::KeyTpr>,     Child<TSection::KeyDns>,
    Child<TSection::KeyVsk>,      Child<TSection::ValKeySum>,  Child<TSection::ValKeyBkk>,  Child<TSection::ValKeyTpr>,
    Child<TSection::ValKeyDns>,   Child<TSection::ValKeyVsk>,  Child<TSection::MgnKontQen>, Child<TSection::MgnKontBkk>,
    Child<TSection::FlagAlarmTpr>,
    [](const TQenCalcA& e, std::string& out) { e.AppendRepDataTekOtch(out); }};

// Two children are composites themselves, so the AllData text nests the AllCstData and AllMgnData
// sections whole.
constexpr TChild kAllData[] = {
    Child<TSection::AllCstData>,
    [](const TQenCalcA& e, std::string& out) { e.AppendOtchet(out); },
    [](const TQenCalcA& e, std::string& out) { e.AppendRepDataTekOtch(out); },
    [](const TQenCalcA& e, std::string& out) { e.AppendRepData(out); },
    Child<TSection::AllMgnData>,
    [](const TQenCalcA& e, std::string& out) { e.AppendAllVskConst(out); }};

// Counts of kLines are resolved when the text is written, so these sections grow and shrink with
// the configured measuring lines.
constexpr TSectionDef kSections[] = {
    {.Id = TSection::CstSum, .Name = "CstSum", .Rows = TCstSum::kCount, .ItemRange = TCstSum::kCount,
     .Format = TFormat::kInt, .Get = [](const TQenCalcA& e, const TArgs& a) -> double { return e.GetCstSum(a[0]); }},
    {.Id = TSection::AlarmCom, .Name = "AlarmCom", .Rows = 22, .ItemRange = 22,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetAlarmCom(a[0]); }},
    {.Id = TSection::KdTpr, .Name = "KdTpr", .Rows = kLines, .ItemRange = kLines,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetKdTpr(a[0]); }},
    {.Id = TSection::RuchAbc, .Name = "RuchAbc", .Rows = 3, .ItemRange = 3,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetRuchAbc(a[0]); }},
    {.Id = TSection::CopyAbc, .Name = "CopyAbc", .Groups = qen::kRangesAbc, .Rows = TAbcRange::kCount,
     .ItemRange = TAbcRange::kCount,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetCopyAbc(a[0], a[1]); }},
    {.Id = TSection::CntRepData, .Name = "CntRepData", .Rows = 6, .ItemRange = 6, .Format = TFormat::kInt,
     .Get = [](const TQenCalcA& e, const TArgs& a) -> double { return e.GetCntRepData(a[0]); }},
    {.Id = TSection::KeySum, .Name = "KeySum", .Rows = 2, .ItemRange = 2, .Format = TFormat::kInt,
     .Get = [](const TQenCalcA& e, const TArgs& a) -> double { return e.GetKeySum(a[0]); }},
    {.Id = TSection::KeyBkk, .Name = "KeyBkk", .Rows = 2, .ItemRange = 2, .Format = TFormat::kInt,
     .Get = [](const TQenCalcA& e, const TArgs& a) -> double { return e.GetKeyBkk(a[0]); }},
    {.Id = TSection::ValKeySum, .Name = "ValKeySum", .Rows = 2, .ItemRange = 2,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetValueKeySum(a[0]); }},
    {.Id = TSection::ValKeyBkk, .Name = "ValKeyBkk", .Rows = 2, .ItemRange = 2,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetValueKeyBkk(a[0]); }},
    {.Id = TSection::CstPrb, .Name = "CstPrb", .Rows = 2, .ItemRange = 2,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetCstPrb(a[0]); }},
    {.Id = TSection::MgnDataPrb, .Name = "MgnDataPrb", .Rows = 2, .ItemRange = 2,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetMgnDataPrb(a[0]); }},
    {.Id = TSection::MgnDataSum, .Name = "MgnDataSum", .Rows = 14, .ItemRange = 15, .StampLines = true,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetMgnDataSum(a[0]); }},
    {.Id = TSection::MgnComBkk, .Name = "MgnComBkk", .Rows = 6, .ItemRange = 10,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetMgnComBkk(a[0]); }},
    {.Id = TSection::MgnKontBkk, .Name = "MgnKontBkk", .Rows = 7, .ItemRange = 7, .Format = TFormat::kInt,
     .Get = [](const TQenCalcA& e, const TArgs& a) -> double { return e.GetMgnKontBkk(a[0]); }},
    {.Id = TSection::MgnKontQen, .Name = "MgnKontQen", .Rows = 10, .ItemRange = 10, .Format = TFormat::kInt,
     .Get = [](const TQenCalcA& e, const TArgs& a) -> double { return e.GetMgnKontQen(a[0]); }},
    {.Id = TSection::FlagAlarmTpr, .Name = "FlagAlarmTpr", .Blocks = kLines, .Rows = 2, .ItemRange = 2,
     .Format = TFormat::kInt,
     .Get = [](const TQenCalcA& e, const TArgs& a) -> double { return e.GetFlagAlarmTpr(a[0], a[1]); }},
    {.Id = TSection::AlarmTpr, .Name = "AlarmTpr", .Blocks = kLines, .Rows = 2, .ItemRange = 2,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetAlarmTpr(a[0], a[1]); }},
    {.Id = TSection::CstTpr, .Name = "CstTpr", .Blocks = kLines, .Rows = 5, .ItemRange = 5, .Format = TFormat::kInt,
     .Get = [](const TQenCalcA& e, const TArgs& a) -> double { return e.GetCstTpr(a[0], a[1]); }},
    {.Id = TSection::KoefTpr, .Name = "KoefTpr", .Blocks = kLines, .Groups = qen::kRangesAbc,
     .Rows = TAbcRange::kCount, .ItemRange = TAbcRange::kCount,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetKoefTpr(a[0], a[1], a[2]); }},
    {.Id = TSection::KoefDns, .Name = "KoefDns", .Blocks = 2, .Rows = TKoefDns::kCount, .ItemRange = TKoefDns::kCount,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetKoefDns(a[0], a[1]); }},
    {.Id = TSection::KoefVsk, .Name = "KoefVsk", .Blocks = 2, .Rows = 3, .ItemRange = 3,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetKoefVsk(a[0], a[1]); }},
    {.Id = TSection::PointTpr, .Name = "PointTpr", .Blocks = kLines, .Groups = 2, .GroupBlocks = true,
     .Rows = qen::kPointsTpr, .ItemRange = qen::kPointsTpr,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetPointTpr(a[0], a[1], a[2]); }},
    {.Id = TSection::KeyTpr, .Name = "KeyTpr", .Blocks = kLines, .Rows = 4, .ItemRange = 4, .Format = TFormat::kInt,
     .Get = [](const TQenCalcA& e, const TArgs& a) -> double { return e.GetKeyTpr(a[0], a[1]); }},
    // The fifth line repeats the fourth: the accessor reads item 3 for item 4.
    {.Id = TSection::KeyDns, .Name = "KeyDns", .Blocks = 2, .Rows = 5, .ItemRange = 5, .Format = TFormat::kInt,
     .Get = [](const TQenCalcA& e, const TArgs& a) -> double { return e.GetKeyDns(a[0], a[1]); }},
    {.Id = TSection::KeyVsk, .Name = "KeyVsk", .Blocks = 2, .Rows = 4, .ItemRange = 4, .Format = TFormat::kInt,
     .Get = [](const TQenCalcA& e, const TArgs& a) -> double { return e.GetKeyVsk(a[0], a[1]); }},
    {.Id = TSection::ValKeyTpr, .Name = "ValKeyTpr", .Blocks = kLines, .Rows = 4, .ItemRange = 4,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetValueKeyTpr(a[0], a[1]); }},
    {.Id = TSection::ValKeyDns, .Name = "ValKeyDns", .Blocks = 2, .Rows = 5, .ItemRange = 5,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetValueKeyDns(a[0], a[1]); }},
    {.Id = TSection::ValKeyVsk, .Name = "ValKeyVsk", .Blocks = 2, .Rows = 4, .ItemRange = 4,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetValueKeyVsk(a[0], a[1]); }},
    // Measured blocks end with spare lines "0", so readers see a fixed number of lines.
    {.Id = TSection::MgnDataTpr, .Name = "MgnDataTpr", .Blocks = kLines, .Rows = 16, .ItemRange = 14,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetMgnDataTpr(a[0], a[1]); }},
    {.Id = TSection::MgnDataDns, .Name = "MgnDataDns", .Blocks = 2, .Rows = 5, .ItemRange = 4,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetMgnDataDns(a[0], a[1]); }},
    {.Id = TSection::MgnDataVsk, .Name = "MgnDataVsk", .Blocks = 2, .Rows = 6, .ItemRange = 4,
     .Get = [](const TQenCalcA& e, const TArgs& a) { return e.GetMgnDataVsk(a[0], a[1]); }},
    {.Id = TSection::ListRecieve, .Name = "ListRecieve", .Shape = TShape::kList, .List = &TQenState::ListRecieve},
    {.Id = TSection::ListSend, .Name = "ListSend", .Shape = TShape::kList, .List = &TQenState::ListSend},
    {.Id = TSection::PathFile, .Name = "PathFile", .Shape = TShape::kList, .List = &TQenState::ListPathFile},
    {.Id = TSection::AliasPrt, .Name = "AliasPrt", .Shape = TShape::kList, .List = &TQenState::ListAliasPrt},
    {.Id = TSection::ListAlarm, .Name = "ListAlarm", .Shape = TShape::kList, .List = &TQenState::ListAlarm},
    {.Id = TSection::ListIzmen, .Name = "ListIzmen", .Shape = TShape::kList, .List = &TQenState::ListIzmen},
    {.Id = TSection::AllCstData, .Name = "AllCstData", .Shape = TShape::kComposite, .Children = kAllCstData},
    {.Id = TSection::AllMgnData, .Name = "AllMgnData", .Shape = TShape::kComposite, .Children = kAllMgnData},
    {.Id = TSection::AllData, .Name = "AllData", .Shape = TShape::kComposite, .Children = kAllData},
};

// Def indexes kSections by the enum value, so a new section's row must sit at its enum position or
// the build fails here.
constexpr bool RowsInEnumOrder() {
  for (std::size_t i = 0; i < std::size(kSections); ++i)
    if (static_cast<std::size_t>(kSections[i].Id) != i) return false;
  return true;
}
static_assert(RowsInEnumOrder(), "one row per section, in the order of TSection");

const TSectionDef& Def(TSection s) { return kSections[static_cast<std::size_t>(s)]; }

// Half-open range [0, count); a count of 0, such as no configured lines, leaves every index out of
// range.
bool InRange(int v, int count) { return v >= 0 && v < count; }

// Appends to a string it does not own; the engine and the string must outlive the writer.
class TSectionWriter {
 public:
  TSectionWriter(const TQenCalcA& engine, std::string& out) : e(engine), out(out) {}

  void Section(const TSectionDef& d) {
    AppendLine(out, std::string(d.Name) + ":");
    // Every shape ends with the same "End<Name>" line.
    switch (d.Shape) {
      case TShape::kList:
        for (const std::string& line : (e.D.*d.List).Lines()) AppendLine(out, line);
        break;
      case TShape::kComposite:
        // Each child adds its own header and end lines, nested between this section's.
        for (TChild child : d.Children) child(e, out);
        break;
      case TShape::kValues:
        if (d.StampLines) {
          AppendLine(out, platform::FormatDate(e.GetMgnDataDT()));
          AppendLine(out, platform::FormatTime(e.GetMgnDataDT()));
        }
        // A flat section passes no leading index, so its group or row index goes into a[0].
        if (d.Blocks == 0) {
          Groups(d, TArgs{}, 0, d.Name);
        } else {
          for (int i = 0; i < Count(d.Blocks); ++i) Block(d, i);
        }
    }
    AppendLine(out, std::string("End") + d.Name);
  }

  // The block of one index; an index out of range is written all "0".
  void Block(const TSectionDef& d, int index) {
    const std::string name = d.Name + std::to_string(index);
    AppendLine(out, name + ":");
    Groups(d, TArgs{index}, 1, name);
    AppendLine(out, "End" + name);
  }

  // Writes no line end; Rows adds it, so a lone value from StrSectionValue is bare text. Get is
  // called only with indexes that passed ValueInRange.
  void Value(const TSectionDef& d, const TArgs& a) {
    if (!ValueInRange(d, a)) {
      out += '0';
      return;
    }
    const double v = d.Get(e, a);
    if (d.Format == TFormat::kReal) return platform::AppendG12(out, v, e.D.DecSep);
    char digits[16];
    // An int needs at most 11 characters with its sign, so the 16-byte buffer always holds it.
    out.append(digits, std::to_chars(digits, digits + sizeof digits, static_cast<int>(v)).ptr);
  }

 private:
  int Count(int n) const { return n == kLines ? e.GetCntTpr() : n; }

  // The value lines of a block (or a flat section) whose leading indexes are
  // a[0..at-1]; grouped values take the group as the next index.
  void Groups(const TSectionDef& d, TArgs a, int at, const std::string& name) {
    // With a single group there is no group index; otherwise the group takes a[at] and the row
    // a[at + 1]. For KoefTpr that gives {line, range, coefficient}.
    if (d.Groups == 1) return Rows(d, a, at);
    for (int g = 0; g < d.Groups; ++g) {
      a[at] = g;
      const std::string group = name + "_" + std::to_string(g);
      // Without GroupBlocks (KoefTpr, CopyAbc) the groups' value lines follow each other with no
      // marker between them.
      if (d.GroupBlocks) AppendLine(out, group + ":");
      Rows(d, a, at + 1);
      if (d.GroupBlocks) AppendLine(out, "End" + group);
    }
  }

  // a is taken by value, so each row rewrites only its own copy and the caller's indexes stay as
  // they were.
  void Rows(const TSectionDef& d, TArgs a, int at) {
    for (int r = 0; r < Count(d.Rows); ++r) {
      a[at] = r;
      Value(d, a);
      out += "\r\n";
    }
  }

  // The indexes are checked in the order Groups and Rows fill them: block, then group, then item.
  // Index slots that a section does not have are never read.
  bool ValueInRange(const TSectionDef& d, const TArgs& a) const {
    // List and composite sections have no single values, so asking one for a value gives "0".
    if (d.Shape != TShape::kValues) return false;
    int at = 0;
    if (d.Blocks != 0 && !InRange(a[at++], Count(d.Blocks))) return false;
    if (d.Groups > 1 && !InRange(a[at++], d.Groups)) return false;
    // Example: MgnDataTpr has 16 rows and an ItemRange of 14, so rows 14 and 15 of every block
    // come out as "0".
    return InRange(a[at], Count(d.ItemRange));
  }

  const TQenCalcA& e;
  std::string& out;
};

}  // namespace

std::string TQenCalcA::StrSection(TSection Section) const {
  // Room for the report rings and the constants, measured data and lists
  // around them, so that the text is built in one buffer.
  constexpr std::size_t kBesideRepData = 256 * 1024;
  std::string out;
  // Only AllData gets the reserve: the bound for the report rings plus 256 KiB for everything
  // around them.
  if (Section == TSection::AllData) out.reserve(RepDataSizeBound() + kBesideRepData);
  AppendSection(Section, out);
  return out;
}

void TQenCalcA::AppendSection(TSection Section, std::string& out) const {
  TSectionWriter(*this, out).Section(Def(Section));
}

// Flat, list and composite sections have no blocks, so the whole section is returned instead.
std::string TQenCalcA::StrSectionBlock(TSection Section, int Index) const {
  const TSectionDef& d = Def(Section);
  if (d.Shape != TShape::kValues || d.Blocks == 0) return StrSection(Section);
  std::string out;
  // Only the block's own lines are written, without the section header; an out-of-range index
  // yields a block of "0" lines.
  TSectionWriter(*this, out).Block(d, Index);
  return out;
}

// The change commands answer with this, reading the value as it is stored after their setter has
// run; trailing -1 arguments are ignored by sections with fewer indexes.
std::string TQenCalcA::StrSectionValue(TSection Section, int A, int B, int C) const {
  std::string out;
  TSectionWriter(*this, out).Value(Def(Section), TArgs{A, B, C});
  return out;
}

std::string TQenCalcA::StrAllVskConst() const {
  std::string out;
  AppendAllVskConst(out);
  return out;
}

// The month-end flag as "1" or "0", then the three coefficients of each of the two instruments,
// instrument by instrument. They are formatted with 15 significant digits, not the 12 used by the
// other sections.
void TQenCalcA::AppendAllVskConst(std::string& out) const {
  AppendLine(out, "AllVskConst:");
  AppendLine(out, D.MonthEndEnabled ? "1" : "0");
  for (int v = 0; v < 2; ++v)
    for (int c = 0; c < 3; ++c) AppendLine(out, platform::FormatG15(GetKoefVsk(v, c), D.DecSep));
  AppendLine(out, "EndAllVskConst");
}

std::string TQenCalcA::StrCstForSlich(int W) const {
  std::string out;
  AppendLine(out, "CstForSlich:");
  // The station number, then the number of configured lines, then item 0 of line W's alarm pair.
  AppendLine(out, std::to_string(GetCstSum(TCstSum::kStation)));
  AppendLine(out, std::to_string(GetCntTpr()));
  AppendLine(out, platform::FormatG12(GetAlarmTpr(W, 0), D.DecSep));
  AppendLine(out, "EndCstForSlich");
  return out;
}

std::string TQenCalcA::StrDataForSlich(int W) const {
  // For example, a setting of 3 gives index 2, and a setting of 0 gives -1.
  const int control = GetCstSum(TCstSum::kKontrTpr) - 1;  // 1-based, 0 none
  std::string out;
  auto value = [&](double v) { AppendLine(out, platform::FormatG12(v, D.DecSep)); };
  AppendLine(out, "DataForSlich:");
  value(GetMgnDataSum(2));
  value(GetMgnDataSum(4));
  // Temperature, pressure, frequency, Qv and K-factor, the control line first.
  for (int item : {2, 3, 4, 8, 6}) {
    // When IsLine rejects the control index, that line of the pair reads 0.
    value(IsLine(control) ? GetMgnDataTpr(control, item) : 0);
    value(GetMgnDataTpr(W, item));
  }
  AppendLine(out, "EndDataForSlich");
  return out;
}
