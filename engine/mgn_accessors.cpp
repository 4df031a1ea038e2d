// Measured values of the current cycle, the operator's manual keys and
// values, and the readers of the report rings and print-report tables.
// Every reading of the module line is stored through these setters, so the
// manual keys take effect at this one point.
#include <algorithm>
#include <optional>

#include "engine/QenCalcA.h"
#include "platform/Numbers.h"

namespace {

// Accessor item -> value of the record.
constexpr int kTprItems[] = {TMgnDataTpr::kN,  TMgnDataTpr::kTime, TMgnDataTpr::kT,   TMgnDataTpr::kP,
                             TMgnDataTpr::kF,  TMgnDataTpr::kFnu,  TMgnDataTpr::kK,   TMgnDataTpr::kRo,
                             TMgnDataTpr::kQv, TMgnDataTpr::kQm,   TMgnDataTpr::kV,   TMgnDataTpr::kV20,
                             TMgnDataTpr::kM,  TMgnDataTpr::kDt,   TMgnDataTpr::kVisc};
// Maps accessor item numbers to record indices. The intake's items 0, 1, 11 and 12 are kT, kP,
// kPIn and kPOut, so GetMgnDataSum(1) reads the station pressure.
constexpr int kSumItems[] = {TMgnDataSum::kT,   TMgnDataSum::kP,    TMgnDataSum::kVisc, TMgnDataSum::kRo,
                             TMgnDataSum::kRo20, TMgnDataSum::kQv,  TMgnDataSum::kQm,   TMgnDataSum::kV,
                             TMgnDataSum::kV20, TMgnDataSum::kM,    TMgnDataSum::kPBack, TMgnDataSum::kPIn,
                             TMgnDataSum::kPOut, TMgnDataSum::kPInDif, TMgnDataSum::kDt};
// Item 4 takes the raw QFT13 pulse rate, items 2 and 3 take the litres and per cent that
// StoreBkkFlow derives from it, and item 9 takes FT13.
constexpr int kBkkItems[] = {TMgnComBkk::kT,          TMgnComBkk::kP,          TMgnComBkk::kQLitres,
                             TMgnComBkk::kQPercent,   TMgnComBkk::kQFT13,      TMgnComBkk::kQCh2Closed,
                             TMgnComBkk::kQSmnClosed, TMgnComBkk::kQCh2Open,   TMgnComBkk::kQSmnOpen,
                             TMgnComBkk::kFT13};

constexpr int kTprItemCount = static_cast<int>(std::size(kTprItems));
constexpr int kSumItemCount = static_cast<int>(std::size(kSumItems));
constexpr int kBkkItemCount = static_cast<int>(std::size(kBkkItems));
// On a line, only accessor items below this count go through the key logic; items from kKeyItems
// up are stored as given.
constexpr int kKeyItems = 4;  // keys of lines, densitometers and viscometers: items 0..3
// A report channel number is clamped into 0..10 rather than rejected.
constexpr int kRepChannels = 11;
constexpr int kPrtOtchValues = 10;

// Both bounds are inclusive.
bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }

// A reading under a manual key: a key of 1 stores the manual value; any other
// stores the reading and copies it into the manual value, so that switching
// to manual starts from the last measured value. `change`, when given,
// receives the difference to the value stored before.
void StoreKeyed(double& stored, double& manual, int key, double reading, double* change = nullptr) {
  // With the key at 1, manual 20.5 and reading 21, the stored value becomes 20.5. The change is
  // 20.5 minus the value stored before, and the reading is dropped.
  const double v = key == 1 ? manual : reading;
  if (change) *change = v - stored;
  stored = v;
  manual = v;
}

// The same for values that a manual key freezes: with the key on nothing is
// stored (the metering step puts the manual value in place).
void StoreUnlessKeyed(double& stored, double& manual, int key, double reading, double& change) {
  // With the key on, the change field is left untouched as well, so it keeps whatever the metering
  // step last wrote.
  if (key == 1) return;
  change = reading - stored;
  stored = reading;
  manual = reading;
}

// The station thermometer or manometer: the station sums put the mean of
// the lines' own sensors where the reading was stored, so the change is
// measured against the previous reading itself (none at the first), and a
// steady difference between the two sources is no change.
void StoreSumReading(double& stored, double& manual, int key, double reading, std::optional<double>& last,
                     double& change) {
  // Suppose the readings are 20.0 and then 20.4, while the station sums put the mean 19.8 in
  // between. The change is 0.4, not 0.6. The first reading gives a change of 0.
  StoreKeyed(stored, manual, key, reading);
  change = last ? stored - *last : 0;
  last = stored;
}

}  // namespace

int TQenCalcA::LineCount() const { return std::clamp(D.CntTprNow(), 1, qen::kMaxTpr); }

std::string TQenCalcA::Fixed3(double v) const { return platform::FormatFixed(v, 3, D.DecSep); }

std::string TQenCalcA::ChangeText(const std::string& label, const std::string& oldValue,
                                  const std::string& newValue) {
  // The result has the form "label:  old.   new.", the text that is passed to the change log.
  return label + ":  " + oldValue + ".   " + newValue + ".";
}

// ---- Lines ----------------------------------------------------------------------------------

double TQenCalcA::GetMgnDataTpr(int Line, int Item) const {
  // A line or item out of range reads as 0, which looks the same as a real zero.
  if (!In(Line, 0, LineCount() - 1) || !In(Item, 0, kTprItemCount - 1)) return 0;
  return D.Mgn.Tpr[Line].Value[kTprItems[Item]];
}

void TQenCalcA::SetMgnDataTpr(int Line, int Item, double Value) {
  if (!In(Line, 0, LineCount() - 1) || !In(Item, 0, kTprItemCount - 1)) return;
  auto& rec = D.Mgn.Tpr[Line].Value;
  double& stored = rec[kTprItems[Item]];
  // Items from 4 up are results of the metering step and are stored directly, with no key.
  if (Item >= kKeyItems) {
    stored = Value;
    return;
  }
  const int key = D.Key.KeyTpr[Line][Item];
  double& manual = D.Key.Tpr[Line][Item];
  switch (Item) {
    case TKeyData::kN:
      StoreKeyed(stored, manual, key, Value);
      break;
    case TKeyData::kTime:
      // A manual counting time is at least 2 s; a measured one at least 10 us,
      // so that no flow is ever divided by zero.
      if (key == 1) {
        // The manual branch does not copy the value back into manual. The floor of 2 s matches the
        // lower clamp in SetValueKeyTpr.
        stored = std::max(manual, 2.0);
      } else {
        // The 10 µs floor keeps n / time finite. CalcLine still treats any time below 0.1 s as no
        // flow.
        StoreKeyed(stored, manual, key, std::max(Value, 0.00001));
      }
      break;
    case TKeyData::kT:
      StoreKeyed(stored, manual, key, Value, &rec[TMgnDataTpr::kDeltaT]);
      break;
    case TKeyData::kP:
      StoreKeyed(stored, manual, key, Value, &rec[TMgnDataTpr::kDeltaP]);
      break;
  }
}

// ---- Densitometers and viscometers ------------------------------------------------------------

double TQenCalcA::GetMgnDataDns(int Dns, int Item) const {
  if (!In(Dns, 0, 1) || !In(Item, 0, 3)) return 0;
  return D.Mgn.Dns[Dns].Value[Item];
}

void TQenCalcA::SetMgnDataDns(int Dns, int Item, double Value) {
  if (!In(Dns, 0, 1) || !In(Item, 0, 3)) return;
  auto& rec = D.Mgn.Dns[Dns].Value;
  const int key = D.Key.KeyDns[Dns][Item];
  double& manual = D.Key.Dns[Dns][Item];
  switch (Item) {
    case TKeyData::kPeriod:
      // The module line gives a frequency (Hz); the engine keeps the period (us).
      StoreKeyed(rec[TMgnDataDns::kPeriod], manual, key, Value > 1 ? 1000000.0 / Value : 0);
      break;
    case TKeyData::kDnsT:
      StoreUnlessKeyed(rec[TMgnDataDns::kT], manual, key, Value, rec[TMgnDataDns::kDeltaT]);
      break;
    case TKeyData::kRo:
      StoreUnlessKeyed(rec[TMgnDataDns::kRo], manual, key, Value, rec[TMgnDataDns::kDeltaRo]);
      break;
    case TKeyData::kRo20:
      StoreKeyed(rec[TMgnDataDns::kRo20], manual, key, Value);
      break;
  }
}

double TQenCalcA::GetMgnDataVsk(int Vsk, int Item) const {
  if (!In(Vsk, 0, 1) || !In(Item, 0, 4)) return 0;
  return D.Mgn.Vsk[Vsk].Value[Item];
}

void TQenCalcA::SetMgnDataVsk(int Vsk, int Item, double Value) {
  if (!In(Vsk, 0, 1) || !In(Item, 0, 4)) return;
  auto& rec = D.Mgn.Vsk[Vsk].Value;
  // Item 4 has no key slot, since the key arrays hold only items 0..3, so it is always stored as
  // given.
  if (Item == TMgnDataVsk::kVQ) {
    rec[Item] = Value;
    return;
  }
  const int key = D.Key.KeyVsk[Vsk][Item];
  double& manual = D.Key.Vsk[Vsk][Item];
  switch (Item) {
    case TKeyData::kVT:
    case TKeyData::kVD:
      StoreKeyed(rec[Item], manual, key, Value);
      break;
    case TKeyData::kDyn:
      StoreUnlessKeyed(rec[TMgnDataVsk::kDyn], manual, key, Value, rec[TMgnDataVsk::kDeltaDyn]);
      break;
    case TKeyData::kKin:
      StoreUnlessKeyed(rec[TMgnDataVsk::kKin], manual, key, Value, rec[TMgnDataVsk::kDeltaKin]);
      break;
  }
}

// ---- Station and quality block ----------------------------------------------------------------

double TQenCalcA::GetMgnDataSum(int Item) const {
  if (!In(Item, 0, kSumItemCount - 1)) return 0;
  return D.Mgn.Sum.Value[kSumItems[Item]];
}

void TQenCalcA::SetMgnDataSum(int Item, double Value) {
  if (!In(Item, 0, kSumItemCount - 1)) return;
  auto& rec = D.Mgn.Sum.Value;
  switch (Item) {
    case TKeyData::kSumT:
      // Each of temperature and pressure keeps its own last reading in D.SumReading, so their
      // changes are measured separately.
      StoreSumReading(rec[TMgnDataSum::kT], D.Key.Sum[0], D.Key.KeySum[0], Value, D.SumReading[TKeyData::kSumT],
                      rec[TMgnDataSum::kDeltaT]);
      break;
    case TKeyData::kSumP:
      StoreSumReading(rec[TMgnDataSum::kP], D.Key.Sum[1], D.Key.KeySum[1], Value, D.SumReading[TKeyData::kSumP],
                      rec[TMgnDataSum::kDeltaP]);
      // A manual station pressure stands for the outlet pressure too.
      if (D.Key.KeySum[1] == 1) rec[TMgnDataSum::kPOut] = rec[TMgnDataSum::kP];
      break;
    default:
      // Items without a manual key are stored as given.
      rec[kSumItems[Item]] = Value;
  }
}

double TQenCalcA::GetMgnComBkk(int Item) const {
  if (!In(Item, 0, kBkkItemCount - 1)) return 0;
  return D.Mgn.ComBkk.Value[kBkkItems[Item]];
}

void TQenCalcA::SetMgnComBkk(int Item, double Value) {
  if (!In(Item, 0, kBkkItemCount - 1)) return;
  auto& rec = D.Mgn.ComBkk.Value;
  switch (Item) {
    case TKeyData::kSumT:
      StoreKeyed(rec[TMgnComBkk::kT], D.Key.Bkk[0], D.Key.KeyBkk[0], Value, &rec[TMgnComBkk::kDeltaT]);
      break;
    case TKeyData::kSumP:
      StoreKeyed(rec[TMgnComBkk::kP], D.Key.Bkk[1], D.Key.KeyBkk[1], Value, &rec[TMgnComBkk::kDeltaP]);
      break;
    // The change is taken against the previous litres value before it is overwritten.
    case 2:  // flow in litres per minute, with its change
      rec[TMgnComBkk::kDeltaQ] = Value - rec[TMgnComBkk::kQLitres];
      rec[TMgnComBkk::kQLitres] = Value;
      break;
    default:
      rec[kBkkItems[Item]] = Value;
  }
}

int TQenCalcA::GetMgnKontBkk(int Item) const {
  return In(Item, 0, TMgnKontBkk::kCount - 1) ? D.Mgn.KontBkk.Input[Item] : 0;
}

void TQenCalcA::SetMgnKontBkk(int Item, int Value) {
  if (In(Item, 0, TMgnKontBkk::kCount - 1)) D.Mgn.KontBkk.Input[Item] = Value;
}

int TQenCalcA::GetMgnKontQen(int Item) const {
  return In(Item, 0, TMgnKontQen::kCount - 1) ? D.Mgn.KontQen.State[Item] : 0;
}

void TQenCalcA::SetMgnKontQen(int Item, int Value) {
  if (!In(Item, 0, TMgnKontQen::kCount - 1)) return;
  int32_t& state = D.Mgn.KontQen.State[Item];
  switch (Item) {
    case TMgnKontQen::kBkk:
    case TMgnKontQen::kBil:
    case TMgnKontQen::kBgp:
      // Hold counters: an "on" report holds for three "off" reports.
      state = Value > 0 ? 3 : std::max(state - 1, 0);
      break;
    case TMgnKontQen::kLink:
    case TMgnKontQen::kGas:
    case TMgnKontQen::kDifP:
      // Any positive value becomes 1 and anything else becomes 0.
      state = Value > 0 ? 1 : 0;
      break;
    case TMgnKontQen::kLeadDns:
    case TMgnKontQen::kLeadVsk: {
      state = Value;
      // Under control from the instrument cabinet the module line chooses the
      // leading instrument: 22 densitometer, 23 viscometer.
      const int item = Item == TMgnKontQen::kLeadDns ? TCstSum::kLeadDns : TCstSum::kLeadVsk;
      // Acted on only when the cabinet item is exactly 1 and the reported instrument differs from
      // the configured one. A repeated report therefore does not call SetCstSum and DoCnstChange
      // again.
      if (D.CstSum.Item[TCstSum::kShkaf] == 1 && Value != D.CstSum.Item[item]) {
        SetCstSum(item, Value);
        DoCnstChange(item);
      }
      break;
    }
    default:
      state = Value;
  }
}

// ---- Sampler ------------------------------------------------------------------------------------

double TQenCalcA::GetMgnDataPrb(int Item) const {
  switch (Item) {
    case 0: return D.Mgn.Prb.Share;
    case 1: return D.Mgn.Prb.Made;
    default: return 0;
  }
}

double TQenCalcA::GetCstPrb(int Item) const {
  switch (Item) {
    case 0: return D.CstPrb.Next;
    case 1: return D.CstPrb.Cur;
    default: return 0;
  }
}

void TQenCalcA::SetCstPrb(int Item, double Value) {
  // Values that TCstPrb::Accepts refuses are ignored. Only a change of the next batch is logged.
  if (!In(Item, 0, 1) || !TCstPrb::Accepts(Value)) return;
  if (Item == 0) {
    NotifyIzmenLine(ChangeText("Пробоотборник: следующая партия", platform::FormatFixed(D.CstPrb.Next, 0, D.DecSep),
                               platform::FormatFixed(Value, 0, D.DecSep)));
    D.CstPrb.Next = Value;
  } else {
    D.CstPrb.Cur = Value;
  }
}

// ---- Manual keys and values ----------------------------------------------------------------------

int TQenCalcA::GetKeySum(int Item) const { return D.Key.KeySum[std::clamp(Item, 0, 1)]; }

void TQenCalcA::SetKeySum(int Item, int Value) {
  if (!In(Item, 0, 1)) return;
  int32_t& key = D.Key.KeySum[Item];
  // Logging comes before the assignment, so the entry carries both the old and the new key.
  LogChange("СИКН: ключ " + std::to_string(Item), std::to_string(key), std::to_string(Value));
  key = Value;
}

int TQenCalcA::GetKeyBkk(int Item) const { return D.Key.KeyBkk[std::clamp(Item, 0, 1)]; }

void TQenCalcA::SetKeyBkk(int Item, int Value) {
  if (!In(Item, 0, 1)) return;
  int32_t& key = D.Key.KeyBkk[Item];
  LogChange("БИК: ключ " + std::to_string(Item), std::to_string(key), std::to_string(Value));
  key = Value;
}

// The key getters clamp out-of-range indices instead of rejecting them: GetKeyTpr(0, 9) reads item
// 3.
int TQenCalcA::GetKeyTpr(int Line, int Item) const {
  return D.Key.KeyTpr[std::clamp(Line, 0, LineCount() - 1)][std::clamp(Item, 0, kKeyItems - 1)];
}

void TQenCalcA::SetKeyTpr(int Line, int Item, int Value) {
  if (!In(Line, 0, LineCount() - 1) || !In(Item, 0, kKeyItems - 1)) return;
  int32_t& key = D.Key.KeyTpr[Line][Item];
  LogChange("Линия " + std::to_string(Line + 1) + ": ключ " + std::to_string(Item), std::to_string(key),
            std::to_string(Value));
  key = Value;
}

int TQenCalcA::GetKeyDns(int Dns, int Item) const {
  return D.Key.KeyDns[std::clamp(Dns, 0, 1)][std::clamp(Item, 0, kKeyItems - 1)];
}

void TQenCalcA::SetKeyDns(int Dns, int Item, int Value) {
  if (!In(Dns, 0, 1) || !In(Item, 0, kKeyItems - 1)) return;
  int32_t& key = D.Key.KeyDns[Dns][Item];
  LogChange("Плотномер " + std::to_string(Dns) + ": ключ " + std::to_string(Item), std::to_string(key),
            std::to_string(Value));
  key = Value;
}

int TQenCalcA::GetKeyVsk(int Vsk, int Item) const {
  return D.Key.KeyVsk[std::clamp(Vsk, 0, 1)][std::clamp(Item, 0, kKeyItems - 1)];
}

void TQenCalcA::SetKeyVsk(int Vsk, int Item, int Value) {
  if (!In(Vsk, 0, 1) || !In(Item, 0, kKeyItems - 1)) return;
  int32_t& key = D.Key.KeyVsk[Vsk][Item];
  LogChange("Вискозиметр " + std::to_string(Vsk) + ": ключ " + std::to_string(Item), std::to_string(key),
            std::to_string(Value));
  key = Value;
}

double TQenCalcA::GetValueKeySum(int Item) const { return D.Key.Sum[std::clamp(Item, 0, 1)]; }

void TQenCalcA::SetValueKeySum(int Item, double Value) {
  if (!In(Item, 0, 1)) return;
  double& manual = D.Key.Sum[Item];
  LogChange("СИКН: значение по ключу " + std::to_string(Item), Fixed3(manual), Fixed3(Value));
  manual = Value;
  // With key 0 the value is stored as a reading and copied into manual. With key 1 the manual
  // value just set is stored, so both routes end with the same number.
  SetMgnDataSum(Item, Value);
}

double TQenCalcA::GetValueKeyBkk(int Item) const { return D.Key.Bkk[std::clamp(Item, 0, 1)]; }

void TQenCalcA::SetValueKeyBkk(int Item, double Value) {
  if (!In(Item, 0, 1)) return;
  double& manual = D.Key.Bkk[Item];
  LogChange("БИК: значение по ключу " + std::to_string(Item), Fixed3(manual), Fixed3(Value));
  manual = Value;
  SetMgnComBkk(Item, Value);
}

double TQenCalcA::GetValueKeyTpr(int Line, int Item) const {
  return D.Key.Tpr[std::clamp(Line, 0, LineCount() - 1)][std::clamp(Item, 0, kKeyItems - 1)];
}

void TQenCalcA::SetValueKeyTpr(int Line, int Item, double Value) {
  if (!In(Line, 0, LineCount() - 1) || !In(Item, 0, kKeyItems - 1)) return;
  // A manual counting time is held within 2..10 s before it is logged or stored. For example, 0.5
  // becomes 2.
  if (Item == TKeyData::kTime) Value = std::clamp(Value, 2.0, 10.0);
  double& manual = D.Key.Tpr[Line][Item];
  LogChange("Линия " + std::to_string(Line) + ": значение по ключу " + std::to_string(Item), Fixed3(manual),
            Fixed3(Value));
  manual = Value;
  SetMgnDataTpr(Line, Item, Value);
}

double TQenCalcA::GetValueKeyDns(int Dns, int Item) const {
  return D.Key.Dns[std::clamp(Dns, 0, 1)][std::clamp(Item, 0, kKeyItems - 1)];
}

void TQenCalcA::SetValueKeyDns(int Dns, int Item, double Value) {
  if (!In(Dns, 0, 1) || !In(Item, 0, kKeyItems - 1)) return;
  double& manual = D.Key.Dns[Dns][Item];
  LogChange("Плотномер " + std::to_string(Dns) + ": значение по ключу " + std::to_string(Item), Fixed3(manual),
            Fixed3(Value));
  manual = Value;
  // The manual value of item 0 is a period, whereas the setter takes a
  // frequency: store it as the period it is.
  if (Item == TKeyData::kPeriod)
    D.Mgn.Dns[Dns].Value[TMgnDataDns::kPeriod] = Value;
  else
    SetMgnDataDns(Dns, Item, Value);
}

double TQenCalcA::GetValueKeyVsk(int Vsk, int Item) const {
  return D.Key.Vsk[std::clamp(Vsk, 0, 1)][std::clamp(Item, 0, kKeyItems - 1)];
}

void TQenCalcA::SetValueKeyVsk(int Vsk, int Item, double Value) {
  if (!In(Vsk, 0, 1) || !In(Item, 0, kKeyItems - 1)) return;
  double& manual = D.Key.Vsk[Vsk][Item];
  LogChange("Вискозиметр " + std::to_string(Vsk) + ": значение по ключу " + std::to_string(Item), Fixed3(manual),
            Fixed3(Value));
  manual = Value;
  SetMgnDataVsk(Vsk, Item, Value);
}

// ---- Report rings and print-report tables -------------------------------------------------------

const TRepSlot& TQenCalcA::RepSlot(int Range, int Slot) const {
  // Both the range and the slot are clamped, so an out-of-range request reads the nearest valid
  // slot.
  const auto& ring = D.Ring(std::clamp(Range, 0, qen::kRangeCount - 1));
  return ring[static_cast<std::size_t>(std::clamp(Slot, 0, static_cast<int>(ring.size()) - 1))];
}

double TQenCalcA::GetRepData(int Line, int Range, int Slot, int Channel) const {
  Range = std::clamp(Range, 0, qen::kRangeCount - 1);
  Channel = std::clamp(Channel, 0, kRepChannels - 1);
  // Line is clamped to 0..LineCount(), a range one wider than the line indices 0..LineCount() - 1.
  return GetRepValue(RepSlot(Range, Slot).Line[std::clamp(Line, 0, LineCount())], Range, Channel);
}

TDateTime TQenCalcA::GetRepDT(int Range, int Slot) const { return RepSlot(Range, Slot).Time; }

int TQenCalcA::PrtOtchIndex(int Table, int Page, int Line) {
  switch (Table) {
    case 0: return In(Page, 0, 6) && In(Line, 0, 6) ? Page * 7 + Line : -1;
    case 1: return In(Page, 0, 1) && In(Line, 0, 15) ? 49 + Page * 16 + Line : -1;
    case 2: return In(Page, 0, 1) && In(Line, 0, 23) ? 81 + Page * 24 + Line : -1;
    default: return -1;
  }
}

double TQenCalcA::GetPrtOtch(int Table, int Page, int Line, int Value) const {
  const int i = PrtOtchIndex(Table, Page, Line);
  if (i < 0 || !In(Value, 0, kPrtOtchValues - 1)) return 0;
  // The 10 values sit consecutively from kT; an invalid address reads 0.
  return D.PrtOtch[i].Value[TPrtOtch::kT + Value];
}

TDateTime TQenCalcA::GetPrtOtchDT(int Table, int Page, int Line, int Stamp) const {
  const int i = PrtOtchIndex(Table, Page, Line);
  if (i < 0 || !In(Stamp, 0, 1)) return 0;
  // Stamp 0 is the end time and stamp 1 the start time; any other stamp, or an invalid row, gives
  // 0.
  return D.PrtOtch[i].Value[Stamp == 0 ? TPrtOtch::kEnd : TPrtOtch::kStart];
}
