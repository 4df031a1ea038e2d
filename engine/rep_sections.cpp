// Report sections: the report rings by line, range and slot, the slots' time
// stamps, the trend of one channel, the station's latest periods and the
// print-report tables; and the report texts the engine's files are made of.
// A block whose indexes are out of range is left out whole.
#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <vector>

#include "engine/QenCalcA.h"
#include "engine/SectionLines.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"

namespace {

using qen::AppendLine;

constexpr int kChannels = 11;   // report channels 0..10
constexpr int kPrtValues = 10;  // values 0..9 of a print-report line
// Ranges of the whole sections: 0..6; the hour ring (7) is reached by slot only.
constexpr int kLastListedRange = qen::kRangeAcc;

// Print-report tables: pages and lines of each.
struct TPrtShape {
  int Pages;
  int Lines;
};
constexpr std::array<TPrtShape, 3> kPrtTables{{{7, 7}, {2, 16}, {2, 24}}};
// Page 3 of the shift table has no role and is left out of the table's block.
constexpr int kPrtUnusedPage = 3;

// Column labels of a slot block in the parameter-names text.
constexpr const char* kRepLabels[] = {"Дата",      "Время",   "t,°C", "P,МПа", "Nu,сСт", "Dсикн,кг/м3", "D20,кг/м3",
                                      "Qv,м3/ч",   "Qm,т/ч",  "V,м3", "V20,м3", "M,т",   "Вр.раб.,с"};

// The periods of the summary report: range and section name.
struct TOtchGroup {
  int Range;
  const char* Name;
};
constexpr TOtchGroup kOtchGroups[] = {{qen::kRangeCh2, "Ch2Otch"}, {qen::kRangeSmn, "SmnOtch"}, {qen::kRangeSut, "SutOtch"}};

bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }

std::string Num(int v) { return std::to_string(v); }

class TRepWriter {
 public:
  TRepWriter(const TQenCalcA& engine, std::string& out) : e(engine), out(out), N(engine.GetCntTpr()) {}

  // ---- Report rings ------------------------------------------------------------------

  void RepData() {
    Block("RepData", [&] {
      for (int line = 0; line <= N; ++line) RepLine(line);
    });
  }

  void RepLine(int line) {
    if (!IsRepLine(line)) return;
    Block("RepData_Prbr" + Num(line), [&] {
      for (int range = 0; range <= kLastListedRange; ++range) RepRange(line, range);
    });
  }

  void RepRange(int line, int range) {
    if (!IsRepLine(line) || !In(range, 0, kLastListedRange)) return;
    Block("RepData_Prbr" + Num(line) + "_Razd" + Num(range), [&] {
      for (int slot = 0; slot < Slots(range); ++slot) Page(line, range, slot);
    });
  }

  // The slot block; with labels, the parameter names in place of its lines.
  // The blocks of values are most of the all-data text: each is written in
  // a buffer of its own and appended at once.
  void Page(int line, int range, int slot, bool labels = false) {
    if (!PageInRange(line, range, slot)) return;
    char nameText[kPageNameChars];
    const std::string_view name(nameText, PageName(nameText, line, range, slot));
    if (labels) {
      Block(std::string(name), [&] {
        for (const char* label : kRepLabels) AppendLine(out, label);
      });
      return;
    }
    char page[2 * kPageNameChars + 8 + kStampChars + kChannels * (platform::kGeneralChars + 2)];
    char* at = Put(page, name);
    at = Put(at, ":\r\n");
    at = Put(at, Stamp(range, slot));
    // Lines past the most the engine keeps read as the last, as in GetRepData.
    const auto record = static_cast<std::size_t>(std::min(line, qen::kMaxTpr));
    const TRepData& rep = e.D.Ring(range)[static_cast<std::size_t>(slot)].Line[record];
    for (int c = 0; c < kChannels; ++c) at = Real(at, TQenCalcA::GetRepValue(rep, range, c));
    at = Put(at, "End");
    at = Put(at, name);
    at = Put(at, "\r\n");
    out.append(page, at);
  }

  void RepValue(int line, int range, int slot, int channel) {
    out += PageInRange(line, range, slot) && In(channel, 0, kChannels - 1)
               ? platform::FormatG12(e.GetRepData(line, range, slot, channel), e.D.DecSep)
               : "0";
  }

  void RepDT() {
    Block("RepDT", [&] {
      for (int range = 0; range <= kLastListedRange; ++range) RepDTRange(range);
    });
  }

  void RepDTRange(int range) {
    Block("RepDT" + Num(range), [&] {
      if (!In(range, 0, kLastListedRange)) return;
      for (int slot = 0; slot < Slots(range); ++slot) SlotStamp(range, slot);
    });
  }

  void RepDTSlot(int range, int slot) {
    if (In(range, 0, qen::kRangeCount - 1) && In(slot, 0, Slots(range) - 1)) SlotStamp(range, slot);
  }

  void Trend(int line, int range, int channel) {
    if (!IsRepLine(line) || !In(range, 0, kLastListedRange) || !In(channel, 0, kChannels - 1)) return;
    Block("Trend_Prbr" + Num(line) + "_Razd" + Num(range) + "_Param" + Num(channel), [&] {
      for (int slot = 0; slot < Slots(range); ++slot) Real(e.GetRepData(line, range, slot, channel));
    });
  }

  void TekOtch() {
    Block("RepDataTekOtch", [&] {
      for (int range : {qen::kRangeCh2, qen::kRangeSmn, qen::kRangeSut})
        for (int slot : {0, 1}) Page(0, range, slot);
    });
  }

  // "Ch2Otch:", "SmnOtch:", "SutOtch:": the last closed period of lines 1..N,
  // then of the station.
  void OtchGroups(bool labels) {
    for (const TOtchGroup& g : kOtchGroups)
      Block(g.Name, [&] {
        for (int line = 1; line <= N; ++line) Page(line, g.Range, 1, labels);
        Page(0, g.Range, 1, labels);
      });
  }

  // ---- Print-report tables -------------------------------------------------------------

  void PrtOtch(std::initializer_list<int> tables) {
    Block("PrtOtch", [&] {
      for (int table : tables) PrtTable(table);
    });
  }

  void PrtTable(int table) {
    if (!In(table, 0, 2)) return;
    PrtTablePages(table, [&] {
      for (int page = 0; page < Shape(table).Pages; ++page)
        if (table != 0 || page != kPrtUnusedPage) PrtPage(table, page);
    });
  }

  // The block of a table holding what `pages` writes.
  template <class F>
  void PrtTablePages(int table, F pages) {
    Block("PrtOtch_Razd" + Num(table), pages);
  }

  void PrtPage(int table, int page) {
    if (!In(table, 0, 2) || !In(page, 0, Shape(table).Pages - 1)) return;
    Block("PrtOtch_Razd" + Num(table) + "_Page" + Num(page), [&] {
      for (int line = 0; line < Shape(table).Lines; ++line) PrtLine(table, page, line);
    });
  }

  void PrtLine(int table, int page, int line) {
    if (!PrtLineInRange(table, page, line)) return;
    Block("PrtOtch_Razd" + Num(table) + "_Page" + Num(page) + "_Line" + Num(line), [&] {
      for (int stamp : {1, 0}) {  // the period start, then its end
        const TDateTime t = e.GetPrtOtchDT(table, page, line, stamp);
        AppendLine(out, platform::FormatShortDate(t));
        AppendLine(out, platform::FormatHourMinute(t));
      }
      for (int v = 0; v < kPrtValues; ++v) Real(e.GetPrtOtch(table, page, line, v));
    });
  }

  void PrtValue(int table, int page, int line, int value) {
    out += PrtLineInRange(table, page, line) && In(value, 0, kPrtValues - 1)
               ? platform::FormatG12(e.GetPrtOtch(table, page, line, value), e.D.DecSep)
               : "0";
  }

  template <class F>
  void Block(const std::string& name, F content) {
    out += name;
    out += ":\r\n";
    content();
    out += "End";
    AppendLine(out, name);
  }

 private:
  bool IsRepLine(int line) const { return In(line, 0, N); }
  int Slots(int range) const { return static_cast<int>(e.D.Ring(range).size()); }
  bool PageInRange(int line, int range, int slot) const {
    return IsRepLine(line) && In(range, 0, qen::kRangeCount - 1) && In(slot, 0, Slots(range) - 1);
  }
  // "RepData_Prbr<line>_Razd<range>_Page<slot>" at `at`; its length.
  static constexpr std::size_t kPageNameChars = 64;
  static std::size_t PageName(char* at, int line, int range, int slot) {
    char* const start = at;
    at = PutNum(Put(at, "RepData_Prbr"), line);
    at = PutNum(Put(at, "_Razd"), range);
    at = PutNum(Put(at, "_Page"), slot);
    return static_cast<std::size_t>(at - start);
  }
  static char* PutNum(char* at, int v) { return std::to_chars(at, at + 11, v).ptr; }
  static char* Put(char* at, std::string_view text) { return std::copy(text.begin(), text.end(), at); }
  static const TPrtShape& Shape(int table) { return kPrtTables[static_cast<std::size_t>(table)]; }
  static bool PrtLineInRange(int table, int page, int line) {
    return In(table, 0, 2) && In(page, 0, Shape(table).Pages - 1) && In(line, 0, Shape(table).Lines - 1);
  }

  // A slot's date and time; a stamp before 2000 (an empty slot) shows
  // 01.01.2000 00:00:00. Every report line repeats the stamps of its slots:
  // each is written once per text and copied after that.
  void SlotStamp(int range, int slot) { out += Stamp(range, slot); }

  std::string_view Stamp(int range, int slot) {
    std::vector<TStamp>& stamps = stamps_[static_cast<std::size_t>(range)];
    if (stamps.empty()) {
      static const TDateTime kEarliest = platform::EncodeDate(2000, 1, 1);
      stamps.resize(static_cast<std::size_t>(Slots(range)));
      for (int s = 0; s < Slots(range); ++s) {
        const TDateTime t = std::max(e.GetRepDT(range, s), kEarliest);
        std::string lines;
        AppendLine(lines, platform::FormatDate(t));
        AppendLine(lines, platform::FormatTime(t));
        lines.copy(stamps[static_cast<std::size_t>(s)].data(), kStampChars);
      }
    }
    return {stamps[static_cast<std::size_t>(slot)].data(), kStampChars};
  }

  void Real(double v) {
    char line[platform::kGeneralChars + 2];
    out.append(line, Real(line, v));
  }
  // The value's line at `at`; its end.
  char* Real(char* at, double v) const {
    at = platform::WriteGeneral(at, v, 12, e.D.DecSep);
    *at++ = '\r';
    *at++ = '\n';
    return at;
  }

  // "dd.mm.yyyy" and "hh:nn:ss" with their line ends.
  static constexpr std::size_t kStampChars = 22;
  using TStamp = std::array<char, kStampChars>;

  const TQenCalcA& e;
  std::string& out;
  const int N;
  std::array<std::vector<TStamp>, qen::kRangeCount> stamps_;
};

// The text one writer call makes.
template <class F>
std::string Written(const TQenCalcA& e, F write) {
  std::string out;
  TRepWriter w(e, out);
  write(w);
  return out;
}

void Otchet(TRepWriter& w) {
  w.OtchGroups(false);
  w.PrtOtch({0, 1, 2});
  w.Page(0, qen::kRangeMes, 0);
}

}  // namespace

std::string TQenCalcA::StrRepData() const {
  std::string out;
  out.reserve(RepDataSizeBound());
  AppendRepData(out);
  return out;
}

std::size_t TQenCalcA::RepDataSizeBound() const {
  // Header and end lines of a block are at most 40 characters each, a date
  // or a time 12, a value 21 ("-1,23456789012E-100" and its line end).
  constexpr std::size_t kBlock = 2 * 40, kSlot = kBlock + 2 * 12 + kChannels * 21;
  std::size_t slotCount = 0;
  for (int range = 0; range <= kLastListedRange; ++range) slotCount += D.Ring(range).size();
  const auto lines = static_cast<std::size_t>(GetCntTpr()) + 1;
  return kBlock + lines * (kBlock + (kLastListedRange + 1) * kBlock + slotCount * kSlot);
}

void TQenCalcA::AppendRepData(std::string& out) const { TRepWriter(*this, out).RepData(); }

std::string TQenCalcA::StrRepDataLine(int Line) const {
  return Written(*this, [&](TRepWriter& w) { w.RepLine(Line); });
}

std::string TQenCalcA::StrRepDataRange(int Line, int Range) const {
  return Written(*this, [&](TRepWriter& w) { w.RepRange(Line, Range); });
}

std::string TQenCalcA::StrRepDataPage(int Line, int Range, int Slot) const {
  return Written(*this, [&](TRepWriter& w) { w.Page(Line, Range, Slot); });
}

std::string TQenCalcA::StrRepDataValue(int Line, int Range, int Slot, int Channel) const {
  return Written(*this, [&](TRepWriter& w) { w.RepValue(Line, Range, Slot, Channel); });
}

std::string TQenCalcA::StrRepDT() const {
  return Written(*this, [](TRepWriter& w) { w.RepDT(); });
}

std::string TQenCalcA::StrRepDTRange(int Range) const {
  return Written(*this, [&](TRepWriter& w) { w.RepDTRange(Range); });
}

std::string TQenCalcA::StrRepDTSlot(int Range, int Slot) const {
  return Written(*this, [&](TRepWriter& w) { w.RepDTSlot(Range, Slot); });
}

std::string TQenCalcA::StrTrendRepData(int Line, int Range, int Channel) const {
  return Written(*this, [&](TRepWriter& w) { w.Trend(Line, Range, Channel); });
}

std::string TQenCalcA::StrRepDataTekOtch() const {
  return Written(*this, [](TRepWriter& w) { w.TekOtch(); });
}

void TQenCalcA::AppendRepDataTekOtch(std::string& out) const { TRepWriter(*this, out).TekOtch(); }

std::string TQenCalcA::StrPrtOtch() const {
  return Written(*this, [](TRepWriter& w) { w.PrtOtch({0, 1, 2}); });
}

std::string TQenCalcA::StrPrtOtchTable(int Table) const {
  return Written(*this, [&](TRepWriter& w) { w.PrtTable(Table); });
}

std::string TQenCalcA::StrPrtOtchPage(int Table, int Page) const {
  return Written(*this, [&](TRepWriter& w) { w.PrtPage(Table, Page); });
}

std::string TQenCalcA::StrPrtOtchLine(int Table, int Page, int Line) const {
  return Written(*this, [&](TRepWriter& w) { w.PrtLine(Table, Page, Line); });
}

std::string TQenCalcA::StrPrtOtchValue(int Table, int Page, int Line, int Value) const {
  return Written(*this, [&](TRepWriter& w) { w.PrtValue(Table, Page, Line, Value); });
}

std::string TQenCalcA::StrOtchet() const { return Written(*this, Otchet); }

void TQenCalcA::AppendOtchet(std::string& out) const {
  TRepWriter w(*this, out);
  Otchet(w);
}

std::string TQenCalcA::StrPrmNames() const {
  return Written(*this, [](TRepWriter& w) {
    w.OtchGroups(true);
    w.PrtOtch({0, 1});
  });
}

std::string TQenCalcA::StrArhPrtOtch(int Page) const {
  return Written(*this, [&](TRepWriter& w) {
    w.Block("ArhPrtOtch", [&] {
      w.PrtTablePages(0, [&] {
        for (int page : {4, 5, 6}) w.PrtPage(0, page);
      });
      w.PrtTablePages(1, [&] { w.PrtPage(1, 1); });
      w.PrtTablePages(2, [&] { w.PrtPage(2, Page); });
    });
    w.Page(0, qen::kRangeMes, 0);
  });
}

std::string TQenCalcA::StrKoefTprTable(int Line) const {
  const TDateTime now = Now();
  std::string out;
  AppendLine(out, platform::FormatDate(now));
  AppendLine(out, platform::FormatTime(now));
  return out + StrKoefTprLine(Line) + StrPointTprLine(Line);
}
