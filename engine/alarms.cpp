// The alarm checks of one cycle. Five kinds of check (range, upper,
// difference, sharp change, discrete) are written once; each check is one
// row of value, limits, memory and texts handed to its kind, in the order
// the alarm list shows them.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "engine/AlarmChecks.h"
#include "engine/QenCalcA.h"
#include "platform/Numbers.h"

// Every line the checks compose is handed on to NotifyAlarmLine, in the order TAlarmChecks::Run
// produces them; all state that must last between cycles lives in D.
void TQenCalcA::CheckAlarms() {
  qen::CheckAlarms(D, [this](const std::string& text) { NotifyAlarmLine(text); });
}

namespace {

using Flag = TFlagAlarmCom;

// Who a message is about: "Линия 3: ", "Плотномер A: ", or nobody.
struct THead {
  // Say writes "Word Id: " before the text only when Word is not empty, so a default THead{} gives
  // a line with no prefix.
  std::string_view Word;
  std::string_view Id;
};

struct TRangeTexts {
  std::string_view Above, Below, Normal;
};

struct TUpperTexts {
  std::string_view Above, Normal;
};

// Strict: above x > U, below x < L. Inclusive: above x >= U, below x <= L.
enum class TForm { kStrict, kInclusive };

// Above and Below refer to memory bytes inside D, so whether this check is raised carries over
// from one cycle to the next.
struct TRange {
  double X, U, L;
  uint8_t& Above;
  uint8_t& Below;
  TForm Form;
  const TRangeTexts& Texts;
};

// An upper check on X, or a difference check (X the absolute difference,
// the message showing A and B).
struct TUpper {
  // A and B are the two values the raised message shows: limit and value for a plain upper check,
  // the two readings for a difference check.
  double X, U;
  uint8_t& Mem;
  const TUpperTexts& Texts;
  double A, B;
};

// A sharp change: Change is the stored change of X, reset once reported.
struct TSharp {
  double X;
  // A reference, so Sharp can zero the stored change in D once it has been reported.
  double& Change;
  double Limit;
  std::string_view Text;
  bool WithValues;
};

struct TDiscrete {
  // The alarm is on while State equals Active: 1 for the quality-block inputs, 0 for the station
  // states where 0 means off, faulty or unlinked.
  int32_t State;
  int32_t Active;
  uint8_t& Mem;
  std::string_view On, Off;
  const std::string* Names;  // the link alarm lists the missing names after On
};

constexpr TRangeTexts kStationP{"Давление выше нормы!", "Давление ниже нормы!", "Давление в норме!"};
constexpr TRangeTexts kStationT{"Температура выше нормы!", "Температура ниже нормы!", "Температура в норме!"};
constexpr TUpperTexts kDifDns{"Разность показаний плотномеров выше нормы!", "Разность показаний плотномеров в норме!"};
constexpr TUpperTexts kDifVsk{"Разность показаний вискозиметров выше нормы!",
                              "Разность показаний вискозиметров в норме!"};
constexpr TUpperTexts kDifT{"Перепад температур выше нормы!", "Перепад температур в норме!"};
constexpr TUpperTexts kLineQ{"расход выше нормы!", "расход в норме!"};
constexpr TRangeTexts kBkkQ{"БИК: расход выше нормы!", "БИК: расход ниже нормы!", "БИК: расход в норме!"};
constexpr TRangeTexts kBkkT{"БИК: температура выше нормы!", "БИК: температура ниже нормы!", "БИК: температура в норме!"};
constexpr TUpperTexts kBkkP{"БИК: давление выше нормы!", "БИК: давление в норме!"};
constexpr TRangeTexts kDnsRo{"плотность выше нормы!", "плотность ниже нормы!", "плотность в норме!"};
constexpr TRangeTexts kDnsT{"температура выше нормы!", "температура ниже нормы!", "температура в норме!"};
constexpr TRangeTexts kVskKin{"кин. вязкость выше нормы!", "кин. вязкость ниже нормы!", "кин. вязкость в норме!"};

// Indexed by instrument 0 or 1 to name it in the head.
constexpr std::string_view kLetter[2] = {"A", "B"};

class TAlarmChecks {
 public:
  // Only references are held: the state and the sink must outlive the object, which
  // qen::CheckAlarms uses as a temporary.
  TAlarmChecks(TQenState& state, const qen::TAlarmSink& sink) : D(state), Sink(sink) {}

  // The order of these calls is the order of the messages in the alarm list; DiscreteStates runs
  // last, after Station has set the pressure-difference state it checks.
  void Run() {
    Station();
    Lines();
    QualityBlock();
    for (int n = 0; n < 2; ++n) Densitometer(n);
    for (int n = 0; n < 2; ++n) Viscometer(n);
    DiscreteStates();
  }

 private:
  // An item counts as set only when it equals exactly 1.
  bool Item(int item) const { return D.CstSum.Item[static_cast<std::size_t>(item)] == 1; }
  // Turns a lead item into instrument index 1 when it is set, else 0 (A).
  int Lead(int item) const { return Item(item) ? 1 : 0; }

  void Station() {
    auto& sum = D.Mgn.Sum.Value;
    const auto& com = D.AlarmCom.Value;
    auto& flag = D.FlagAlarmCom.Flag;
    const auto& dns = D.Mgn.Dns;
    const auto& vsk = D.Mgn.Vsk;
    const THead none{};
    Range(none, {sum[TMgnDataSum::kP], com[TAlarmCom::kPMax], com[TAlarmCom::kPMin], flag[Flag::kPHigh],
                 flag[Flag::kPLow], TForm::kStrict, kStationP});
    Range(none, {sum[TMgnDataSum::kT], com[TAlarmCom::kTMax], com[TAlarmCom::kTMin], flag[Flag::kTHigh],
                 flag[Flag::kTLow], TForm::kStrict, kStationT});
    // The changes are the thermometer's and the manometer's own, so is the
    // value shown with them (the sums may have put the lines' mean in its place).
    auto reading = [&](int key, int item) { return D.SumReading[static_cast<std::size_t>(key)].value_or(sum[item]); };
    // The shown value is the sensor's own reading where SumReading holds one, else the summed
    // value.
    Sharp(none, {reading(TKeyData::kSumP, TMgnDataSum::kP), sum[TMgnDataSum::kDeltaP], com[TAlarmCom::kSharpP],
                 "Резкое изменение давления!", true});
    Sharp(none, {reading(TKeyData::kSumT, TMgnDataSum::kT), sum[TMgnDataSum::kDeltaT], com[TAlarmCom::kSharpT],
                 "Резкое изменение температуры!", true});
    // Only when both densitometers are configured; the message shows B's reading first, then A's.
    if (Item(TCstSum::kDnsA) && Item(TCstSum::kDnsB))
      Difference({dns[1].Value[TMgnDataDns::kRo], dns[0].Value[TMgnDataDns::kRo], com[TAlarmCom::kDifDns],
                  flag[Flag::kDifDns], kDifDns});
    if (Item(TCstSum::kVskA) && Item(TCstSum::kVskB))
      Difference({vsk[1].Value[TMgnDataVsk::kKin], vsk[0].Value[TMgnDataVsk::kKin], com[TAlarmCom::kDifVsk],
                  flag[Flag::kDifVsk], kDifVsk});
    const int lead = Lead(TCstSum::kLeadDns);
    // Station temperature against the temperature of the leading densitometer.
    Difference({sum[TMgnDataSum::kT], dns[static_cast<std::size_t>(lead)].Value[TMgnDataDns::kT],
                com[TAlarmCom::kDifT], flag[Flag::kDifT], kDifT});
    // The pressure difference across the station, measured here, stands in
    // for the "dP_h" input of this cycle.
    D.Mgn.KontQen.State[TMgnKontQen::kDifP] =
        sum[TMgnDataSum::kPIn] - sum[TMgnDataSum::kP] > D.AlarmBkk.Value[TAlarmBkk::kDifPMax] ? 1 : 0;
  }

  struct TDifferenceArgs {
    double A, B, Limit;
    uint8_t& Mem;
    const TUpperTexts& Texts;
  };
  // For example A = 850.3, B = 849.1, limit 1: X = 1.2 > 1 raises once with " 850.30.  849.10.";
  // it clears when the difference falls back to 1 or less.
  void Difference(const TDifferenceArgs& d) {
    Upper(THead{}, {std::fabs(d.A - d.B), d.Limit, d.Mem, d.Texts, d.A, d.B});
  }

  // F/nu borders of the calibration: the smallest and largest of the eight
  // range borders above 0.1 in magnitude, both starting from range 0's lower border.
  static std::pair<double, double> CalibratedRange(const TAbcTable& abc) {
    double low = abc[0].Value[TAbcRange::kFnuLow];
    double high = low;
    for (const auto& range : abc) {
      for (double border : {range.Value[TAbcRange::kFnuLow], range.Value[TAbcRange::kFnuHigh]}) {
        // Borders within ±0.1 count as unset and are passed over; for example, rows of zeros
        // besides 2..50 still give low = 2, high = 50 when range 0 starts at 2.
        if (std::fabs(border) <= 0.1) continue;
        low = std::min(low, border);
        high = std::max(high, border);
      }
    }
    return {low, high};
  }

  void Lines() {
    const double sharpLimit = D.AlarmCom.Value[TAlarmCom::kSharpQTpr];
    // Clamped so a line count outside 0..kMaxTpr cannot index past the line arrays.
    const int count = std::clamp(D.CntTprNow(), 0, qen::kMaxTpr);
    bool sharp = false, flow = false, fnu = false;
    for (int n = 0; n < count; ++n) {
      const auto line = static_cast<std::size_t>(n);
      auto& v = D.Mgn.Tpr[line].Value;
      auto& mem = D.FlagAlarmTpr[line];
      auto& prevQv = D.AlarmPrevQv[line];
      const std::string id = std::to_string(n + 1);
      const THead head{"Линия", id};
      // A line is checked only while its N is at least 5; otherwise its memories are cleared, with
      // one "отключена!" message if either was set.
      if (v[TMgnDataTpr::kN] >= 5.0) {
        const auto [low, high] = CalibratedRange(D.KoefTpr[line].Abc);
        const double x = v[TMgnDataTpr::kFnu];
        // Strict comparisons: an F/nu equal to a calibrated border is inside.
        const bool outside = x < low || x > high;
        if (!mem.FnuOut && outside) {
          mem.FnuOut = 1;
          Say(head, "ненормальное значение F/nu!", {x});
        } else if (mem.FnuOut && !outside) {
          mem.FnuOut = 0;
          Say(head, "значение F/nu в норме!");
        }
        // The raised message shows the limit, then the flow.
        Upper(head, {v[TMgnDataTpr::kQv], D.AlarmTpr[line].QMax, mem.QMax, kLineQ, D.AlarmTpr[line].QMax,
                     v[TMgnDataTpr::kQv]});
        // The change of flow counts between two cycles in which the line ran.
        v[TMgnDataTpr::kDeltaQv] = prevQv ? v[TMgnDataTpr::kQv] - *prevQv : 0.0;
        // Kept for the next cycle's change; reset below when the line stops, so the first running
        // cycle after a stop has a change of 0.
        prevQv = v[TMgnDataTpr::kQv];
        // Sharp returns true only when it reported, so the station flag is set only in a cycle
        // where a line's change was reported.
        sharp |= Sharp(head, {v[TMgnDataTpr::kQv], v[TMgnDataTpr::kDeltaQv], sharpLimit,
                              "резкое изменение расхода!", true});
      } else {
        prevQv.reset();
        if (mem.FnuOut || mem.QMax) {
          mem.FnuOut = mem.QMax = 0;
          Say(head, "отключена!");
        }
      }
      // Memories raised in earlier cycles still count, so these flags stay up for as long as any
      // running line keeps its alarm.
      flow |= mem.QMax != 0;
      fnu |= mem.FnuOut != 0;
    }
    auto& flag = D.FlagAlarmCom.Flag;
    // Rewritten every cycle from the lines checked now; lines beyond the current count add
    // nothing.
    flag[Flag::kSharpQTpr] = sharp;
    flag[Flag::kQMaxTpr] = flow;
    flag[Flag::kFnuTpr] = fnu;
  }

  void QualityBlock() {
    auto& bkk = D.Mgn.ComBkk.Value;
    const auto& com = D.AlarmCom.Value;
    auto& flag = D.FlagAlarmCom.Flag;
    auto& mem = D.FlagAlarmCom.Mem;
    const THead none{};
    if (Item(TCstSum::kBkkQ)) {
      // The flow memories are the station flags themselves, while temperature and pressure below
      // keep separate memory bytes.
      Range(none, {bkk[TMgnComBkk::kQLitres], D.AlarmBkk.Value[TAlarmBkk::kQMax], D.AlarmBkk.Value[TAlarmBkk::kQMin],
                   flag[Flag::kBkkQHigh], flag[Flag::kBkkQLow], TForm::kStrict, kBkkQ});
      Sharp(none, {bkk[TMgnComBkk::kQLitres], bkk[TMgnComBkk::kDeltaQ], com[TAlarmCom::kSharpQBkk],
                   "БИК: резкое изменение расхода!", false});
    }
    if (Item(TCstSum::kBkkT)) {
      // The quality-block temperature uses the station's temperature limits.
      Range(none, {bkk[TMgnComBkk::kT], com[TAlarmCom::kTMax], com[TAlarmCom::kTMin], mem[Flag::kMemBkkTHigh],
                   mem[Flag::kMemBkkTLow], TForm::kStrict, kBkkT});
      Sharp(none, {bkk[TMgnComBkk::kT], bkk[TMgnComBkk::kDeltaT], com[TAlarmCom::kSharpT],
                   "БИК: резкое изменение температуры!", false});
    }
    if (Item(TCstSum::kBkkP)) {
      Upper(none, {bkk[TMgnComBkk::kP], com[TAlarmCom::kPMax], mem[Flag::kMemBkkPHigh], kBkkP, com[TAlarmCom::kPMax],
                   bkk[TMgnComBkk::kP]});
      Sharp(none, {bkk[TMgnComBkk::kP], bkk[TMgnComBkk::kDeltaP], com[TAlarmCom::kSharpP],
                   "БИК: резкое изменение давления!", false});
    }
  }

  void Densitometer(int n) {
    const auto i = static_cast<std::size_t>(n);
    auto& v = D.Mgn.Dns[i].Value;
    const auto& com = D.AlarmCom.Value;
    auto& mem = D.FlagAlarmCom.Mem;
    const THead head{"Плотномер", kLetter[i]};
    // Instrument A's memory sits at the base index, B's at base + 1.
    uint8_t& high = mem[Flag::kMemRoHigh + i];
    uint8_t& low = mem[Flag::kMemRoLow + i];
    // Inclusive: a density equal to RoMax already raises, one equal to RoMin already counts as
    // below.
    Range(head, {v[TMgnDataDns::kRo], com[TAlarmCom::kRoMax], com[TAlarmCom::kRoMin], high, low, TForm::kInclusive,
                 kDnsRo});
    // Called every cycle, so after the lead switches, the station flags take the new lead's
    // memories in the next run.
    if (n == Lead(TCstSum::kLeadDns)) Mirror(Flag::kRoHigh, high, Flag::kRoLow, low);
    Range(head, {v[TMgnDataDns::kT], com[TAlarmCom::kTMax], com[TAlarmCom::kTMin], mem[Flag::kMemDnsTHigh + i],
                 mem[Flag::kMemDnsTLow + i], TForm::kStrict, kDnsT});
    Sharp(head, {v[TMgnDataDns::kRo], v[TMgnDataDns::kDeltaRo], com[TAlarmCom::kSharpRo],
                 "резкое изменение плотности!", true});
    Sharp(head, {v[TMgnDataDns::kT], v[TMgnDataDns::kDeltaT], com[TAlarmCom::kSharpT],
                 "резкое изменение температуры!", true});
  }

  void Viscometer(int n) {
    const auto i = static_cast<std::size_t>(n);
    auto& v = D.Mgn.Vsk[i].Value;
    const auto& com = D.AlarmCom.Value;
    auto& mem = D.FlagAlarmCom.Mem;
    const THead head{"Вискозиметр", kLetter[i]};
    uint8_t& high = mem[Flag::kMemViscHigh + i];
    uint8_t& low = mem[Flag::kMemViscLow + i];
    Range(head, {v[TMgnDataVsk::kKin], com[TAlarmCom::kViscMax], com[TAlarmCom::kViscMin], high, low,
                 TForm::kStrict, kVskKin});
    if (n == Lead(TCstSum::kLeadVsk)) Mirror(Flag::kViscHigh, high, Flag::kViscLow, low);
    // Both viscosity changes are compared with the same limit.
    Sharp(head, {v[TMgnDataVsk::kDyn], v[TMgnDataVsk::kDeltaDyn], com[TAlarmCom::kSharpVisc],
                 "резкое изменение дин. вязкости!", true});
    Sharp(head, {v[TMgnDataVsk::kKin], v[TMgnDataVsk::kDeltaKin], com[TAlarmCom::kSharpVisc],
                 "резкое изменение кин. вязкости!", true});
  }

  // The station flags of the leading instrument follow its memories, also
  // across a change of the leading one.
  void Mirror(int highFlag, uint8_t high, int lowFlag, uint8_t low) {
    // The memories are passed by value; the flags get copies, and the memory bytes stay where they
    // are.
    D.FlagAlarmCom.Flag[static_cast<std::size_t>(highFlag)] = high;
    D.FlagAlarmCom.Flag[static_cast<std::size_t>(lowFlag)] = low;
  }

  void DiscreteStates() {
    const auto& in = D.Mgn.KontBkk.Input;
    auto& inMem = D.Mgn.KontBkk.Mem;
    auto& st = D.Mgn.KontQen.State;
    auto& stMem = D.Mgn.KontQen.Mem;
    // The kDifP state was written by Station earlier in this same run.
    const TDiscrete checks[] = {
        {in[TMgnKontBkk::kBS13], 1, inMem[0], "Пожар в БИК!", "Пожар в БИК устранен!", nullptr},
        {in[TMgnKontBkk::kQT13h], 1, inMem[1], "Опасная загазованность в БИК!",
         "Опасная загазованность в БИК устранена!", nullptr},
        {in[TMgnKontBkk::kQT13l], 1, inMem[2], "Повышенная загазованность в БИК!",
         "Повышенная загазованность в БИК устранена!", nullptr},
        {in[TMgnKontBkk::kTT13l], 1, inMem[3], "Температура в БИК меньше -5°С!", "Температура в БИК в норме!",
         nullptr},
        {in[TMgnKontBkk::kLSH], 1, inMem[4], "Емкость пробоотборника наполнена!", "Емкость пробоотборника свободна!",
         nullptr},
        {st[TMgnKontQen::kBkk], 0, stMem[0], "БИК отключен!", "БИК включен!", nullptr},
        {st[TMgnKontQen::kBil], 0, stMem[1], "БИЛ отключен!", "БИЛ включен!", nullptr},
        {st[TMgnKontQen::kBgp], 0, stMem[2], "БГП неисправен!", "Неисправность БГП устранена!", nullptr},
        {st[TMgnKontQen::kLink], 0, stMem[3], "Нет связи с модулем ЛАМ! (", "Связь с модулем ЛАМ восстановлена!",
         &D.MissingNames},
        {st[TMgnKontQen::kGas], 1, stMem[4], "Свободный газ в нефти!", "Свободного газа в нефти нет!", nullptr},
        {st[TMgnKontQen::kDifP], 1, stMem[5], "Перепад на СИКН выше нормы!", "Перепад на СИКН в норме!", nullptr},
    };
    for (const auto& c : checks) {
      if (c.State == c.Active && !c.Mem) {
        c.Mem = 1;
        // The link alarm's On text ends in " (", so the missing names follow it, closed by " )".
        Sink(c.Names ? std::string(c.On) + *c.Names + " )" : std::string(c.On));
      } else if (c.State != c.Active && c.Mem) {
        c.Mem = 0;
        Sink(std::string(c.Off));
      }
    }
  }

  // ---- The kinds of check ----

  // At most one message per check and cycle: raise above, raise below, clear above, clear below.
  void Range(const THead& head, const TRange& r) {
    const bool strict = r.Form == TForm::kStrict;
    // With U = 6 and X = 6, the strict form is not above and the inclusive form is.
    const bool above = strict ? r.X > r.U : r.X >= r.U;
    const bool below = strict ? r.X < r.L : r.X <= r.L;
    // Raising above is tried first, so a cycle reports at most one change of this check.
    if (above && !r.Above) {
      r.Above = 1;
      Say(head, r.Texts.Above, {r.U, r.X});
    } else if (below && !r.Below) {
      r.Below = 1;
      Say(head, r.Texts.Below, {r.L, r.X});
    } else if (r.Above && !above && r.X >= r.L) {
      r.Above = 0;
      Say(head, r.Texts.Normal);
    } else if (r.Below && !below && r.X <= r.U) {
      r.Below = 0;
      Say(head, r.Texts.Normal);
    }
  }

  void Upper(const THead& head, const TUpper& u) {
    // Equal to the limit is normal: X = U clears, and does not raise.
    if (u.X > u.U && !u.Mem) {
      u.Mem = 1;
      Say(head, u.Texts.Above, {u.A, u.B});
    } else if (u.X <= u.U && u.Mem) {
      u.Mem = 0;
      Say(head, u.Texts.Normal);
    }
  }

  // Reports a stored change once (previous and current value) and resets it.
  bool Sharp(const THead& head, const TSharp& s) {
    // Written as a negation, so a change that is not a number is never reported; for example
    // Change 0.8, Limit 0.5, X 10.3 gives " 9.50.  10.30.".
    if (!(std::fabs(s.Change) > s.Limit)) return false;
    if (s.WithValues)
      Say(head, s.Text, {s.X - s.Change, s.X});
    else
      Say(head, s.Text);
    // Zeroing the stored change keeps the next cycle from reporting it again unless a new change
    // is stored.
    s.Change = 0;
    return true;
  }

  // The head, the text, then each value as "%1.2f" followed by "." ("a.  b.").
  void Say(const THead& head, std::string_view text, std::initializer_list<double> values = {}) {
    std::string line;
    // For example "Линия 3: "; nothing is added for an empty Word.
    if (!head.Word.empty()) (((line += head.Word) += ' ') += head.Id) += ": ";
    line += text;
    const char* gap = " ";
    for (double v : values) {
      ((line += gap) += platform::FormatFixed(v, 2, D.DecSep)) += '.';
      gap = "  ";
    }
    Sink(line);
  }

  TQenState& D;
  const qen::TAlarmSink& Sink;
};

}  // namespace

// A new checker per call: it keeps nothing itself, so every memory must be in D.
void qen::CheckAlarms(TQenState& D, const TAlarmSink& Sink) { TAlarmChecks(D, Sink).Run(); }
