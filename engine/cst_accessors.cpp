// Typed accessors of the station's constants: line and system configuration,
// alarm limits, calibration tables, the working copy of an ABC table, the
// manual range borders and the instrument coefficients.
#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/QenCalcA.h"
#include "engine/StoredConst.h"
#include "platform/Numbers.h"

namespace {

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Values that are no number are refused by every setter, even those that take any value.
bool Finite(double v) { return std::isfinite(v); }

std::string Int(int v) { return std::to_string(v); }

// System items 0..26: change-log label and the range the setter accepts;
// items with a rule beyond the range are tested in CstSumAccepts.
struct TCstSumItem {
  const char* Label;
  int Min;
  int Max;
};

// Item numbers run on past the stored system items: the sampler type takes number kCount and the
// active sampler kCount + 1, both kept in ExtCnst rather than in CstSum.
constexpr int kCstSumItems = TCstSum::kCount + 2;
constexpr int kItemTypePrb = TCstSum::kCount;
constexpr int kItemActivePrb = TCstSum::kCount + 1;

// Indexed by item number, so the rows must keep the TCstSum order with the two ExtCnst items last;
// the array size is fixed by kCstSumItems.
constexpr TCstSumItem kCstSum[kCstSumItems] = {
    {"Номер СИКН", 0, INT_MAX},
    {"Число линий", 1, qen::kMaxTpr},
    {"Номер контр. линии", 0, qen::kMaxTpr},
    {"Наличие плотномера A", 0, 1},
    {"Наличие плотномера B", 0, 1},
    {"Наличие вискозиметра A", 0, 1},
    {"Наличие вискозиметра B", 0, 1},
    {"Наличие датч. темпер. БИК", 0, 1},
    {"Наличие датч. давл. БИК", 0, 1},
    {"Наличие датч. расхода БИК", 0, 1},
    {"Отчетный час", 0, 23},
    {"Длит. отчетного цикла", 1, 24},
    {"Длительность смены", 8, 12},
    {"Число проб на партию", 30, 3000},
    {"Длит. имп. отбора пробы", 2, 10},
    {"Длит. цикла опроса", 2, 10},
    {"Разрешение печати цикл. отчета", 0, 1},
    {"Разрешение печати сменн. отчета", 0, 1},
    {"Разрешение печати суточн. отчета", 0, 1},
    {"Запись сут. отчета в файл", 0, 1},
    {"Запись минутн. трендов в файл", 0, 1},
    {"Управление с приборного шкафа", 0, 1},
    {"Ведущий плотномер", 0, 1},
    {"Ведущий вискозиметр", 0, 1},
    {"Ручн. ввод коэфф. АВС", 0, 1},
    {"Тип упр. пробоот.", 0, 2},
    {"Замена активного пробоотборника", 0, 1},
};

// Station limits 0..21: change-log label and accepted values (bounds
// inclusive, or above Min where MinOpen).
struct TLimitItem {
  const char* Label;
  double Min;
  double Max;
  bool MinOpen;
};

constexpr int kAlarmComItems = 22;

// Indexed by item number as AlarmComRef maps it; only the last two rows are MinOpen, so 0 is
// refused for those two and accepted for every other row.
constexpr TLimitItem kAlarmCom[kAlarmComItems] = {
    {"Предел разности показаний плотномеров", 0, 100, false},
    {"Предел разности показаний вискозиметров", 0, 10, false},
    {"Предел разности показаний датч. температуры", 0, 10, false},
    {"Предел резкого изменения плотности", 0, 100, false},
    {"Предел резкого изменения вязкости", 0, 10, false},
    {"Предел резкого изменения температуры", 0, 10, false},
    {"Предел резкого изменения давления", 0, 10, false},
    {"Предел резкого изменения расхода ТПР", 0, 10000, false},
    {"Предел резкого изменения расхода в БИК", 0, 100, false},
    {"Верхний рабочий предел плотности", 0, 1200, false},
    {"Нижний рабочий предел плотности", 0, 1200, false},
    {"Верхний рабочий предел вязкости", 0, 100, false},
    {"Нижний рабочий предел вязкости", 0, 100, false},
    {"Верхний рабочий предел температуры", -20, 80, false},
    {"Нижний рабочий предел температуры", -20, 80, false},
    {"Верхний рабочий предел давления", 0, 10, false},
    {"Нижний рабочий предел давления", 0, 10, false},
    {"Давление насыщения нефтяных паров", 0, 1000, false},
    {"Верхний рабочий предел расхода в БИК", 0, 2000, false},
    {"Нижний рабочий предел расхода в БИК", 0, 2000, false},
    {"К-фактор ТПР в БИК", 0, 20000, true},
    {"Верхний предел перепада давления", 0, 100, true},
};

// The station alarm byte that belongs to each station alarm item 0..18, in
// the order of the station limits; bytes 3 and 10..13 are never set.
constexpr int kFlagAlarmComByte[] = {
    TFlagAlarmCom::kDifDns, TFlagAlarmCom::kDifVsk,  TFlagAlarmCom::kDifT,     10, 11, 12, 13,
    TFlagAlarmCom::kSharpQTpr, 3,                    TFlagAlarmCom::kRoHigh,   TFlagAlarmCom::kRoLow,
    TFlagAlarmCom::kViscHigh,  TFlagAlarmCom::kViscLow, TFlagAlarmCom::kTHigh, TFlagAlarmCom::kTLow,
    TFlagAlarmCom::kPHigh,     TFlagAlarmCom::kPLow,    TFlagAlarmCom::kQMaxTpr, TFlagAlarmCom::kFnuTpr};

// Indexed by line item 0..4, in the same order as the cases of CstTprRef.
constexpr const char* kCstTprLabel[] = {"номер", "диаметр", "вид расходомера", "датчик температуры",
                                        "датчик давления"};
constexpr const char* kAlarmTprLabel[] = {"максимальный расход", "предел резкого изменениея расхода"};
// Names shown in the change log for densimeter coefficients, one per TKoefDns index.
constexpr const char* kKoefDnsName[TKoefDns::kCount] = {"k0",  "k1",  "k2",  "k18", "k19",
                                                        "k20a", "k20b", "k21a", "k21b"};
constexpr const char* kKoefVskName[] = {"V0", "V1", "V2"};

constexpr int kPointsForMean = qen::kPointsTpr - 1;  // the last point takes no part in the mean

std::string LineLabel(int line, const char* what) { return "Линия " + Int(line + 1) + ": " + what; }

// The stored value behind an item, for reading and for writing alike.
template <class Cst>
auto& CstTprRef(Cst& c, int item) {
  // Any item past 3 falls to OwnP, so every caller checks the item against 0..4 first; the
  // returned reference lets setters write through it and keeps constness when called on a const
  // object.
  switch (item) {
    case 0: return c.NumTpr;
    case 1: return c.Diam;
    case 2: return c.Kind;
    case 3: return c.OwnT;
    default: return c.OwnP;
  }
}

// Item 0 gives QMax and any other item gives DeltaQ, so callers limit the item to 0..1.
template <class Alarm>
auto& AlarmTprRef(Alarm& a, int item) { return item == 0 ? a.QMax : a.DeltaQ; }

// Station limit items 0..16 are the station doubles 0..16, item 17 its double
// 19 (the vapour pressure); items 18..21 are the quality-block limits.
constexpr int kAlarmComVapourItem = 17;
// Example: item 18 reads AlarmBkk.Value[0] and item 21 reads AlarmBkk.Value[3].
constexpr int kAlarmComBkkFirst = 18;

// Works on the live state D and on a TStoredConst alike; there is no bound check, so callers keep
// the item within 0..21.
template <class State>
auto& AlarmComRef(State& d, int item) {
  if (item < kAlarmComVapourItem) return d.AlarmCom.Value[item];
  if (item == kAlarmComVapourItem) return d.AlarmCom.Value[TAlarmCom::kPVapour];
  return d.AlarmBkk.Value[item - kAlarmComBkkFirst];
}

// The ranges of the setters, for a value alone (the rules that look at other
// values are CstSumAccepts's).
bool CstSumInRange(int Item, int Value) {
  // Checks both the item number and the table's inclusive range before any per-item rule.
  if (!InRange(Item, 0, kCstSumItems - 1) || !InRange(Value, kCstSum[Item].Min, kCstSum[Item].Max)) return false;
  // The shift length must also be one of the two ends: 8 and 12 pass, while 9, 10 and 11 are
  // refused although the table range holds them.
  return Item != TCstSum::kSmnLen || Value == 8 || Value == 12;
}

// Line items 0 and 1 take any number from 0, the others 0 or 1.
constexpr TAccepted CstTprRange(int Item) { return {0, Item < 2 ? double{INT_MAX} : 1.0}; }

// For items 0 and 1 the maximum is INT_MAX, so every non-negative int passes; items 2..4 take only
// 0 or 1.
bool CstTprAccepts(int Item, int Value) { return Value >= 0 && Value <= CstTprRange(Item).Max; }

constexpr TAccepted kAlarmTprRange = {0, 10000};

bool AlarmTprAccepts(double Value) { return Value >= kAlarmTprRange.Min && Value <= kAlarmTprRange.Max; }

// No index check here; the callers keep Item within 0..21. A NaN fails both comparisons and is
// refused. Example: item 20 (MinOpen, up to 20000) refuses 0 and takes 0.5, while item 0 takes 0.
bool AlarmComAccepts(int Item, double Value) {
  const TLimitItem& limit = kAlarmCom[Item];
  const bool aboveMin = limit.MinOpen ? Value > limit.Min : Value >= limit.Min;
  return aboveMin && Value <= limit.Max;
}

// A calibration point is in use once F/nu x K reaches 1.
bool PointInUse(const TKoefTpr& k, int point) { return k.Fnu[point] * k.K[point] >= 1.0; }

// The first point not in use, -1 when all are.
int FirstFreePoint(const TKoefTpr& k) {
  for (int p = 0; p < qen::kPointsTpr; ++p)
    if (!PointInUse(k, p)) return p;
  return -1;
}

}  // namespace

// Every logged change carries the current password code D.KodParol; the setters call this before
// they store, so Old is still the value in place.
void TQenCalcA::LogChange(const std::string& Label, const std::string& Old, const std::string& New) {
  NotifyIzmenLine(ChangeText(Label, Old, New) + "   Код: " + Int(D.KodParol));
}

// ---- Line configuration ---------------------------------------------------------------------

int TQenCalcA::GetCstTpr(int Line, int Item) const {
  // An invalid line or item reads as 0, which the caller cannot tell apart from a stored 0.
  if (!IsLine(Line) || !InRange(Item, 0, 4)) return 0;
  return CstTprRef(D.CstTpr[Line], Item);
}

void TQenCalcA::SetCstTpr(int Line, int Item, int Value) {
  // A refused value returns before logging, so a change is logged only when it is also stored.
  if (!IsLine(Line) || !InRange(Item, 0, 4) || !CstTprAccepts(Item, Value)) return;
  int32_t& stored = CstTprRef(D.CstTpr[Line], Item);
  LogChange(LineLabel(Line, kCstTprLabel[Item]), Int(stored), Int(Value));
  stored = Value;
}

// ---- System configuration -------------------------------------------------------------------

int TQenCalcA::GetCstSum(int Item) const {
  // Items after the stored ones come from ExtCnst; any other number reads as 0.
  if (InRange(Item, 0, TCstSum::kCount - 1)) return D.CstSum.Item[Item];
  if (Item == kItemTypePrb) return D.ExtCnst.TypePrb;
  if (Item == kItemActivePrb) return D.ExtCnst.ActivePrb;
  return 0;
}

// Range checks come first; the switch then adds the rules that depend on other stored values.
bool TQenCalcA::CstSumAccepts(int Item, int Value) const {
  if (!CstSumInRange(Item, Value)) return false;
  const auto& item = D.CstSum.Item;
  switch (Item) {
    // Value 0 chooses densimeter A and 1 chooses B; the choice is accepted only if that instrument
    // is marked present. Example: with kDnsB at 0, setting kLeadDns to 1 is refused.
    case TCstSum::kLeadDns: return item[Value == 0 ? TCstSum::kDnsA : TCstSum::kDnsB] == 1;
    case TCstSum::kLeadVsk: return item[Value == 0 ? TCstSum::kVskA : TCstSum::kVskB] == 1;
    // The active sampler can be changed only while the sampler type is 2.
    case kItemActivePrb: return D.ExtCnst.TypePrb == 2;
    default: return true;
  }
}

void TQenCalcA::SetCstSum(int Item, int Value) {
  // A refused value leaves no trace, not even in the change log.
  if (!CstSumAccepts(Item, Value)) return;
  // A control line above the current line count is stored as 0 rather than refused: with 3 lines,
  // 5 becomes 0 and is logged as 0.
  if (Item == TCstSum::kKontrTpr && Value > GetCntTpr()) Value = 0;
  // Logged before the switch writes, so GetCstSum still returns the old value.
  LogChange(kCstSum[Item].Label, Int(GetCstSum(Item)), Int(Value));
  switch (Item) {
    case TCstSum::kCntTpr:
      // The line count is handed to SetCntTpr instead of being written into CstSum here.
      SetCntTpr(Value);
      break;
    case kItemTypePrb:
      D.ExtCnst.TypePrb = Value;
      // Setting the type to 0 also resets the active sampler to 0 and sends 0 through SendFINAL;
      // other types leave ActivePrb as it is and send nothing.
      if (Value == 0) {
        D.ExtCnst.ActivePrb = 0;
        SendFINAL(0);
      }
      break;
    case kItemActivePrb:
      D.ExtCnst.ActivePrb = Value;
      SendFINAL(Value);
      break;
    default:
      D.CstSum.Item[Item] = Value;
  }
}

// ---- Limits -------------------------------------------------------------------------------------

double TQenCalcA::GetAlarmTpr(int Line, int Item) const {
  // Out-of-range line or item reads as 0.
  if (!IsLine(Line) || !InRange(Item, 0, 1)) return 0;
  return AlarmTprRef(D.AlarmTpr[Line], Item);
}

void TQenCalcA::SetAlarmTpr(int Line, int Item, double Value) {
  if (!IsLine(Line) || !InRange(Item, 0, 1) || !AlarmTprAccepts(Value)) return;
  double& stored = AlarmTprRef(D.AlarmTpr[Line], Item);
  // Only the log text is rounded to two decimals with the station's decimal separator; the full
  // value is stored.
  LogChange(LineLabel(Line, kAlarmTprLabel[Item]), platform::FormatFixed(stored, 2, D.DecSep),
            platform::FormatFixed(Value, 2, D.DecSep));
  stored = Value;
}

int TQenCalcA::GetFlagAlarmTpr(int Line, int Item) const {
  if (!IsLine(Line) || !InRange(Item, 0, 1)) return 0;
  // Item 0 is the maximum-flow flag and item 1 the FnuOut flag.
  return Item == 0 ? D.FlagAlarmTpr[Line].QMax : D.FlagAlarmTpr[Line].FnuOut;
}

double TQenCalcA::GetAlarmCom(int Item) const {
  if (!InRange(Item, 0, kAlarmComItems - 1)) return 0;
  return AlarmComRef(D, Item);
}

void TQenCalcA::SetAlarmCom(int Item, double Value) {
  if (!InRange(Item, 0, kAlarmComItems - 1) || !AlarmComAccepts(Item, Value)) return;
  double& stored = AlarmComRef(D, Item);
  LogChange(kAlarmCom[Item].Label, platform::FormatFixed(stored, 2, D.DecSep), platform::FormatFixed(Value, 2, D.DecSep));
  stored = Value;
}

int TQenCalcA::GetFlagAlarmCom(int Item) const {
  // The index runs over the 19 entries of kFlagAlarmComByte, so limit items 19..21 have no flag
  // and read as 0.
  if (!InRange(Item, 0, static_cast<int>(std::size(kFlagAlarmComByte)) - 1)) return 0;
  return D.FlagAlarmCom.Flag[kFlagAlarmComByte[Item]];
}

// ---- Calibration tables -------------------------------------------------------------------------

double TQenCalcA::GetKoefTpr(int Line, int Range, int Coef) const {
  // Unlike the other getters this clamps instead of returning 0, so an out-of-range index reads
  // the nearest entry: Range -1 reads range 0. The line is bounded by LineCount().
  const int line = std::clamp(Line, 0, LineCount() - 1);
  const int range = std::clamp(Range, 0, qen::kRangesAbc - 1);
  const int coef = std::clamp(Coef, 0, TAbcRange::kCount - 1);
  return D.KoefTpr[line].Abc[range].Value[coef];
}

void TQenCalcA::SetKoefTpr(int Line, int Range, int Coef, double Value) {
  // Any finite coefficient is accepted; only the indices and infinities or NaN are refused.
  if (!IsLine(Line) || !InRange(Range, 0, qen::kRangesAbc - 1) || !InRange(Coef, 0, TAbcRange::kCount - 1) ||
      !Finite(Value))
    return;
  double& stored = D.KoefTpr[Line].Abc[Range].Value[Coef];
  // The log shows three decimals.
  LogChange(LineLabel(Line, "значение из табл. коэфф. АВС"), platform::FormatFixed(stored, 3, D.DecSep),
            platform::FormatFixed(Value, 3, D.DecSep));
  stored = Value;
}

double TQenCalcA::GetPointTpr(int Line, int Kind, int Point) const {
  if (!IsLine(Line) || !InRange(Kind, 0, 1) || !InRange(Point, 0, qen::kPointsTpr - 1)) return 0;
  return Kind == 0 ? D.KoefTpr[Line].Fnu[Point] : D.KoefTpr[Line].K[Point];
}

void TQenCalcA::SetPointTpr(int Line, int Kind, int Point, double Value) {
  if (!IsLine(Line) || !InRange(Kind, 0, 1) || !InRange(Point, 0, qen::kPointsTpr - 1) || !Finite(Value)) return;
  // Both branches are lvalues of the same type, so stored refers to the chosen array element
  // itself.
  double& stored = Kind == 0 ? D.KoefTpr[Line].Fnu[Point] : D.KoefTpr[Line].K[Point];
  LogChange(LineLabel(Line, Kind == 0 ? "F/nu" : "Ктпр"), platform::FormatFixed(stored, 3, D.DecSep),
            platform::FormatFixed(Value, 3, D.DecSep));
  stored = Value;
}

void TQenCalcA::AddPointTpr(int Line, int Kind, double Value) {
  if (!IsLine(Line) || !InRange(Kind, 0, 1) || !Finite(Value)) return;
  TKoefTpr& k = D.KoefTpr[Line];
  // Only one array of the pair is written, so the point stays free until F/nu x K reaches 1.
  // Example: Fnu 50 with K 0 keeps the point free, and a following K 0.1 lands on the same point
  // and brings it into use. Nothing is logged, and the value is dropped when every point is in
  // use.
  if (const int p = FirstFreePoint(k); p >= 0) (Kind == 0 ? k.Fnu : k.K)[p] = Value;
}

void TQenCalcA::AddPairPointTpr(int Line, double Fnu, double K) {
  if (!IsLine(Line) || !Finite(Fnu) || !Finite(K)) return;
  TKoefTpr& k = D.KoefTpr[Line];
  // Both values go to the same first free point, with no change-log entry; when every point is in
  // use nothing is written.
  if (const int p = FirstFreePoint(k); p >= 0) {
    k.Fnu[p] = Fnu;
    k.K[p] = K;
  }
}

double TQenCalcA::GetKdTpr(int Line) const {
  if (!IsLine(Line)) return 0;
  // The point index, not the number of points counted, weights the running
  // mean: a gap between points in use shifts the weights. The sum runs in
  // the extended real, so K-factors near the largest double do not overflow
  // on the way to a mean that is a double.
  const TKoefTpr& k = D.KoefTpr[Line];
  long double mean = 0;
  for (int i = 0; i < kPointsForMean; ++i)
    if (PointInUse(k, i)) mean = (mean * i + k.K[i]) / (i + 1);
  return static_cast<double>(mean);
}

// ---- Working copy and manual borders of the fit ---------------------------------------------------

double TQenCalcA::GetCopyAbc(int Range, int Coef) const {
  // Clamped like GetKoefTpr, so indices outside the table read the nearest entry.
  return D.CopyAbc[std::clamp(Range, 0, qen::kRangesAbc - 1)].Value[std::clamp(Coef, 0, TAbcRange::kCount - 1)];
}

void TQenCalcA::SetCopyAbc(int Range, int Coef, double Value) {
  // Writes to the working copy are not logged, and a refused value is ignored without notice.
  if (InRange(Range, 0, qen::kRangesAbc - 1) && InRange(Coef, 0, TAbcRange::kCount - 1) && Finite(Value))
    D.CopyAbc[Range].Value[Coef] = Value;
}

// Replaces the whole working copy with a value-initialised TAbcTable.
void TQenCalcA::ClearCopyAbc() { D.CopyAbc = TAbcTable{}; }

double TQenCalcA::GetRuchAbc(int Index) const {
  // The index is clamped to the array's own size, so -1 reads entry 0.
  return D.RuchAbc[std::clamp(Index, 0, static_cast<int>(D.RuchAbc.size()) - 1)];
}

void TQenCalcA::SetRuchAbc(int Index, double Value) {
  if (InRange(Index, 0, static_cast<int>(D.RuchAbc.size()) - 1) && Finite(Value)) D.RuchAbc[Index] = Value;
}

// ---- Instrument coefficients -------------------------------------------------------------------

double TQenCalcA::GetKoefDns(int Dns, int Coef) const {
  if (!InRange(Dns, 0, 1) || !InRange(Coef, 0, TKoefDns::kCount - 1)) return 0;
  return D.KoefDns[Dns].Value[Coef];
}

// Any finite value is taken; nothing is checked against other coefficients.
void TQenCalcA::SetKoefDns(int Dns, int Coef, double Value) {
  if (!InRange(Dns, 0, 1) || !InRange(Coef, 0, TKoefDns::kCount - 1) || !Finite(Value)) return;
  double& stored = D.KoefDns[Dns].Value[Coef];
  // The instrument is shown by its index as it stands, 0 or 1, not counted from 1 as lines are;
  // values are logged in general format with precision 5.
  LogChange("Плотномер " + Int(Dns) + ": коэфф. " + kKoefDnsName[Coef], platform::FormatGeneral(stored, 5, D.DecSep),
            platform::FormatGeneral(Value, 5, D.DecSep));
  stored = Value;
}

double TQenCalcA::GetKoefVsk(int Vsk, int Coef) const {
  // Coef 0..2 matches the three names in kKoefVskName.
  if (!InRange(Vsk, 0, 1) || !InRange(Coef, 0, 2)) return 0;
  return D.KoefVsk[Vsk].Value[Coef];
}

void TQenCalcA::SetKoefVsk(int Vsk, int Coef, double Value) {
  if (!InRange(Vsk, 0, 1) || !InRange(Coef, 0, 2) || !Finite(Value)) return;
  double& stored = D.KoefVsk[Vsk].Value[Coef];
  LogChange("Вискозиметр " + Int(Vsk) + ": коэфф. " + kKoefVskName[Coef], platform::FormatGeneral(stored, 5, D.DecSep),
            platform::FormatGeneral(Value, 5, D.DecSep));
  stored = Value;
}

// ---- What the setters take ------------------------------------------------------------------------

TAccepted TQenCalcA::CstTprAccepted(int Item) const { return CstTprRange(std::clamp(Item, 0, 4)); }

TAccepted TQenCalcA::CstSumAccepted(int Item) const {
  // The clamp only guards the table lookup; the EndsOnly and control-line tests below use the item
  // as given.
  const TCstSumItem& item = kCstSum[std::clamp(Item, 0, kCstSumItems - 1)];
  TAccepted accepted{static_cast<double>(item.Min), static_cast<double>(item.Max)};
  // EndsOnly marks that only 8 and 12 are taken, not the values between them.
  accepted.EndsOnly = Item == TCstSum::kSmnLen;
  // A control line beyond the lines there are is taken as none.
  if (Item == TCstSum::kKontrTpr) accepted.Max = GetCntTpr();
  // The lead-instrument and active-sampler rules of CstSumAccepts are not reported here.
  return accepted;
}

TAccepted TQenCalcA::AlarmTprAccepted() const { return kAlarmTprRange; }

TAccepted TQenCalcA::AlarmComAccepted(int Item) const {
  const TLimitItem& limit = kAlarmCom[std::clamp(Item, 0, kAlarmComItems - 1)];
  // The third field carries MinOpen, so the caller knows the minimum itself is refused.
  return {limit.Min, limit.Max, limit.MinOpen};
}

TAccepted TQenCalcA::CstPrbAccepted() const { return {TCstPrb::kMin, TCstPrb::kMax}; }

// ---- Constants read from a file ------------------------------------------------------------------

bool qen::ConstantsAccepted(const TStoredConst& c) {
  // Checks a whole set read from a file: one failing value refuses all of it, and the order of the
  // checks does not change the result.
  const auto allFinite = [](const auto& values) { return std::all_of(values.begin(), values.end(), Finite); };
  // Only the stored items are range-checked; the ExtCnst items and the rules that compare values
  // are not tested here.
  for (int i = 0; i < TCstSum::kCount; ++i)
    if (!CstSumInRange(i, c.CstSum.Item[i])) return false;
  // Both the next and the current sampler settings must pass.
  if (!TCstPrb::Accepts(c.CstPrb.Next) || !TCstPrb::Accepts(c.CstPrb.Cur)) return false;
  // The station doubles that no item reaches are unused, yet a number too.
  if (!allFinite(c.AlarmCom.Value) || !allFinite(c.AlarmBkk.Value)) return false;
  // Uses the same item-to-double mapping as the setters, so each limit is checked against its own
  // row.
  for (int i = 0; i < kAlarmComItems; ++i)
    if (!AlarmComAccepts(i, AlarmComRef(c, i))) return false;
  // Every one of the kMaxTpr lines is checked, not only the configured line count.
  for (int n = 0; n < kMaxTpr; ++n) {
    const TKoefTpr& k = c.KoefTpr[n];
    for (const TAbcRange& range : k.Abc)
      if (!allFinite(range.Value)) return false;
    if (!allFinite(k.Fnu) || !allFinite(k.K)) return false;
    if (!AlarmTprAccepts(c.AlarmTpr[n].QMax) || !AlarmTprAccepts(c.AlarmTpr[n].DeltaQ)) return false;
    // The five line items are checked with the same rule as SetCstTpr.
    for (int item = 0; item < 5; ++item)
      if (!CstTprAccepts(item, CstTprRef(c.CstTpr[n], item))) return false;
  }
  for (const TKoefDns& k : c.KoefDns)
    if (!allFinite(k.Value)) return false;
  for (const TKoefVsk& k : c.KoefVsk)
    if (!allFinite(k.Value)) return false;
  // The set is accepted only when MonthEndEnabled is at most 1.
  return c.MonthEndEnabled <= 1;
}
