/*
 * Tests the station alarm checks and the two bounded message lists. A fixture sets a station in
 * which every check is quiet and runs one alarm pass through the engine's notifying adder. Each
 * case in the table then changes the state, runs a pass, expects its lines once with their stamp
 * and its station flag, runs a pass where nothing changes, undoes the change and expects its
 * clearing lines once. Separate tests cover crossing a range in one step, the lead instrument,
 * full cycles fed from packets, the decimal separator and how the lists are bounded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/AlarmChecks.h"
#include "tests/engine/EngineFixture.h"

using enginetest::EngineFixture;

namespace {

using Flag = TFlagAlarmCom;
// Every expected line ends with this: two blanks, then the date and time of the fixture's fixed
// clock. Stamped appends it, and the station-reading test cuts kStamp.size() characters off each
// line to get the bare text.
const std::string kStamp = "  15.01.2026 10:00:00";  // the fixture's clock

// A station in which every check is quiet: two running lines, both
// instruments, the quality block with all three sensors, every state good.
void SetNormal(TQenState& d) {
  auto& item = d.CstSum.Item;
  item[TCstSum::kCntTpr] = 2;
  item[TCstSum::kBkkT] = item[TCstSum::kBkkP] = item[TCstSum::kBkkQ] = 1;
  // P and PIn are equal, so the measured pressure difference that sets state 5 stays quiet. The
  // state-five test shows a gap of 0.02 is enough to set it.
  auto& sum = d.Mgn.Sum.Value;
  sum[TMgnDataSum::kT] = 20;
  sum[TMgnDataSum::kP] = sum[TMgnDataSum::kPIn] = 1.0;
  // Both densitometers read the same, inside the 800..900 limits and with no difference between
  // them. The difference case raises at 852 and clears at 851.
  for (auto& dns : d.Mgn.Dns) {
    dns.Value[TMgnDataDns::kRo] = 850;
    dns.Value[TMgnDataDns::kT] = 20;
  }
  for (auto& vsk : d.Mgn.Vsk) {
    vsk.Value[TMgnDataVsk::kKin] = 20;
    vsk.Value[TMgnDataVsk::kDyn] = 17;
  }
  // Each line runs with N 100; the stop cases bring N to 4.9 or 0. F/nu 30 lies in a calibration
  // of two adjoining rows, 10..50 and 50..90. The F/nu case raises at 95 and clears at 90, so the
  // table's top border still counts as inside.
  for (int n = 0; n < 3; ++n) {
    auto& v = d.Mgn.Tpr[n].Value;
    v[TMgnDataTpr::kN] = 100;
    v[TMgnDataTpr::kFnu] = 30;
    v[TMgnDataTpr::kQv] = 500;
    d.KoefTpr[n].Abc[0].Value[TAbcRange::kFnuLow] = 10;
    d.KoefTpr[n].Abc[0].Value[TAbcRange::kFnuHigh] = 50;
    d.KoefTpr[n].Abc[1].Value[TAbcRange::kFnuLow] = 50;
    d.KoefTpr[n].Abc[1].Value[TAbcRange::kFnuHigh] = 90;
  }
  auto& bkk = d.Mgn.ComBkk.Value;
  bkk[TMgnComBkk::kT] = 20;
  bkk[TMgnComBkk::kP] = 1.0;
  bkk[TMgnComBkk::kQLitres] = 20;
  // 3 reads as switched on. The hold-counter case shows that any value above 0 still reads as on
  // and only 0 as off. A link of 1 means the module answers.
  auto& st = d.Mgn.KontQen.State;
  st[TMgnKontQen::kBkk] = st[TMgnKontQen::kBil] = st[TMgnKontQen::kBgp] = 3;
  st[TMgnKontQen::kLink] = 1;
}

// The constructor runs one pass straight after SetNormal so that every alarm memory starts from
// the quiet state. The separator goes to the engine and decides how numbers in the lines are
// written.
struct AlarmFixture : EngineFixture {
  explicit AlarmFixture(char separator = ',') : EngineFixture(separator) {
    SetNormal(d());
    Check();
  }
  TQenState& d() { return engine->D; }

  // The alarm step of one cycle, as the cycle runs it: the lines it added, and
  // one refresh code 6 for each.
  std::vector<std::string> Check() {
    // Both the list and the refresh codes are cleared first, so the result holds only this pass.
    // The check that follows counts exactly one code 6 per line added.
    d().ListAlarm.Clear();
    refresh.clear();
    // Lines go through NotifyAlarmLine because only the notifying adder emits code 6. The plain
    // adder, as the list test shows, adds silently.
    qen::CheckAlarms(d(), [this](const std::string& s) { engine->NotifyAlarmLine(s); });
    EXPECT_EQ(refresh, std::vector<int>(static_cast<std::size_t>(d().ListAlarm.Count()), 6));
    return d().ListAlarm.Lines();
  }
};

std::vector<std::string> Stamped(const std::vector<std::string>& texts) {
  std::vector<std::string> lines;
  for (const auto& t : texts) lines.push_back(t + kStamp);
  return lines;
}

using Change = std::function<void(TQenState&)>;

// raise is applied before one pass and raised names that pass's lines; clear and cleared do the
// same for the next change. flag is checked as 1 after raising only when raised is not empty, and
// as 0 after clearing.
struct AlarmCase {
  const char* name;
  Change raise;
  std::vector<std::string> raised;
  Change clear;
  std::vector<std::string> cleared;
  int flag;  // the station flag byte that follows the alarm, or -1
};

// Used for conditions reported once with no clearing line, such as sharp changes, and for cases
// whose change raises nothing.
void Nothing(TQenState&) {}

// The accessors return references so that the case lambdas write straight into the state.
auto& Sum(TQenState& d) { return d.Mgn.Sum.Value; }
auto& Tpr(TQenState& d, int n) { return d.Mgn.Tpr[n].Value; }
auto& Dns(TQenState& d, int n) { return d.Mgn.Dns[n].Value; }
auto& Vsk(TQenState& d, int n) { return d.Mgn.Vsk[n].Value; }
auto& Bkk(TQenState& d) { return d.Mgn.ComBkk.Value; }
auto& Com(TQenState& d) { return d.AlarmCom.Value; }
auto& State(TQenState& d) { return d.Mgn.KontQen.State; }
auto& Input(TQenState& d) { return d.Mgn.KontBkk.Input; }

// Sets both readings together, so the pressure alarm moves while the difference between the two
// stays zero.
void StationP(TQenState& d, double p) { Sum(d)[TMgnDataSum::kP] = Sum(d)[TMgnDataSum::kPIn] = p; }

// The index and value are captured by value, so each returned Change keeps its own pair after the
// call.
Change SetInput(int input, int v) {
  return [=](TQenState& d) { Input(d)[input] = v; };
}
Change SetState(int state, int v) {
  return [=](TQenState& d) { State(d)[state] = v; };
}

// A range line gives the limit, then the reading: at 2.5 it prints 2,00 and 2,50. A sharp-change
// line gives the reading before, worked out as the reading minus its delta, then the reading. For
// example 20 - 3.5 prints 16,50 and 20,00, and 1.0 - (-1.2) prints 2,20 and 1,00. A pressure
// exactly at its limit stays inside, while a density exactly at 900 or 800 already counts as
// outside.
const AlarmCase kCases[] = {
    // Station.
    {"station pressure above", [](TQenState& d) { StationP(d, 2.5); }, {"Давление выше нормы! 2,00.  2,50."},
     [](TQenState& d) { StationP(d, 1.0); }, {"Давление в норме!"}, Flag::kPHigh},
    {"station pressure below", [](TQenState& d) { StationP(d, 0.1); }, {"Давление ниже нормы! 0,30.  0,10."},
     [](TQenState& d) { StationP(d, 0.3); }, {"Давление в норме!"}, Flag::kPLow},
    {"station pressure at its upper limit is inside", [](TQenState& d) { StationP(d, 2.0); }, {}, Nothing, {},
     Flag::kPHigh},
    {"station temperature above",
     [](TQenState& d) {
       // The kDifT limit is widened here, so that this case's only line is the station temperature
       // alarm.
       Com(d)[TAlarmCom::kDifT] = 100;
       Sum(d)[TMgnDataSum::kT] = 35;
     },
     {"Температура выше нормы! 30,00.  35,00."}, [](TQenState& d) { Sum(d)[TMgnDataSum::kT] = 30; },
     {"Температура в норме!"}, Flag::kTHigh},
    {"station pressure change, reported once", [](TQenState& d) { Sum(d)[TMgnDataSum::kDeltaP] = -1.2; },
     {"Резкое изменение давления! 2,20.  1,00."}, Nothing, {}, -1},
    {"station temperature change", [](TQenState& d) { Sum(d)[TMgnDataSum::kDeltaT] = 3.5; },
     {"Резкое изменение температуры! 16,50.  20,00."}, Nothing, {}, -1},
    {"a change equal to its limit is no sharp change", [](TQenState& d) { Sum(d)[TMgnDataSum::kDeltaT] = 3.0; }, {},
     Nothing, {}, -1},
    {"densitometer difference (B, A)", [](TQenState& d) { Dns(d, 1)[TMgnDataDns::kRo] = 852; },
     {"Разность показаний плотномеров выше нормы! 852,00.  850,00."},
     [](TQenState& d) { Dns(d, 1)[TMgnDataDns::kRo] = 851; }, {"Разность показаний плотномеров в норме!"},
     Flag::kDifDns},
    {"densitometer difference needs both present",
     [](TQenState& d) {
       // With densitometer B switched off, the difference needs both instruments and is not
       // checked, so no line and no flag appear.
       d.CstSum.Item[TCstSum::kDnsB] = 0;
       Dns(d, 1)[TMgnDataDns::kRo] = 852;
     },
     {}, Nothing, {}, Flag::kDifDns},
    {"viscometer difference (B, A)", [](TQenState& d) { Vsk(d, 0)[TMgnDataVsk::kKin] = 22; },
     {"Разность показаний вискозиметров выше нормы! 20,00.  22,00."},
     [](TQenState& d) { Vsk(d, 0)[TMgnDataVsk::kKin] = 20; }, {"Разность показаний вискозиметров в норме!"},
     Flag::kDifVsk},
    {"temperature difference to the leading densitometer",
     [](TQenState& d) {
       // With B leading, the station temperature is compared with B's temperature. The alarm
       // raises at 1 K and clears at 0.5 K.
       d.CstSum.Item[TCstSum::kLeadDns] = 1;
       Dns(d, 1)[TMgnDataDns::kT] = 21;
     },
     {"Перепад температур выше нормы! 20,00.  21,00."}, [](TQenState& d) { Dns(d, 1)[TMgnDataDns::kT] = 20.5; },
     {"Перепад температур в норме!"}, Flag::kDifT},
    {"station state 5 follows the measured pressure difference, not dP_h",
     [](TQenState& d) {
       // Writing 0 into the state has no effect, because the pass sets state 5 from PIn - P =
       // 0.05. On clearing, the state is written as 1 yet clears, because the difference is zero
       // again.
       Sum(d)[TMgnDataSum::kPIn] = 1.05;
       State(d)[TMgnKontQen::kDifP] = 0;
     },
     {"Перепад на СИКН выше нормы!"},
     [](TQenState& d) {
       Sum(d)[TMgnDataSum::kPIn] = 1.0;
       State(d)[TMgnKontQen::kDifP] = 1;
     },
     {"Перепад на СИКН в норме!"}, -1},
    // Lines.
    {"line F/nu outside its calibration", [](TQenState& d) { Tpr(d, 1)[TMgnDataTpr::kFnu] = 95; },
     {"Линия 2: ненормальное значение F/nu! 95,00."}, [](TQenState& d) { Tpr(d, 1)[TMgnDataTpr::kFnu] = 90; },
     {"Линия 2: значение F/nu в норме!"}, Flag::kFnuTpr},
    {"line flow above its maximum, a jump reported as a sharp change too",
     [](TQenState& d) { Tpr(d, 0)[TMgnDataTpr::kQv] = 2000; },
     {"Линия 1: расход выше нормы! 1900,00.  2000,00.", "Линия 1: резкое изменение расхода! 500,00.  2000,00."},
     [](TQenState& d) { Tpr(d, 0)[TMgnDataTpr::kQv] = 1900; }, {"Линия 1: расход в норме!"}, Flag::kQMaxTpr},
    {"line sharp change of flow", [](TQenState& d) { Tpr(d, 0)[TMgnDataTpr::kQv] = 650; },
     {"Линия 1: резкое изменение расхода! 500,00.  650,00."}, Nothing, {}, Flag::kSharpQTpr},
    {"line with both alarms stops",
     [](TQenState& d) {
       // The sharp-change limit is widened so the jump from 500 to 2000 adds no sharp-change line.
       // When N drops to 4.9, a single stop line replaces both clearing lines, and the F/nu flag
       // goes back to 0.
       Com(d)[TAlarmCom::kSharpQTpr] = 5000;
       Tpr(d, 0)[TMgnDataTpr::kFnu] = 5;
       Tpr(d, 0)[TMgnDataTpr::kQv] = 2000;
     },
     {"Линия 1: ненормальное значение F/nu! 5,00.", "Линия 1: расход выше нормы! 1900,00.  2000,00."},
     [](TQenState& d) { Tpr(d, 0)[TMgnDataTpr::kN] = 4.9; }, {"Линия 1: отключена!"}, Flag::kFnuTpr},
    {"line with a flow alarm alone stops",
     [](TQenState& d) {
       Com(d)[TAlarmCom::kSharpQTpr] = 5000;
       Tpr(d, 1)[TMgnDataTpr::kQv] = 2000;
     },
     {"Линия 2: расход выше нормы! 1900,00.  2000,00."}, [](TQenState& d) { Tpr(d, 1)[TMgnDataTpr::kN] = 0; },
     {"Линия 2: отключена!"}, Flag::kQMaxTpr},
    {"a line beyond the number of lines is not checked", [](TQenState& d) { Tpr(d, 2)[TMgnDataTpr::kFnu] = 95; },
     {}, Nothing, {}, Flag::kFnuTpr},
    // Quality block.
    {"quality-block flow below", [](TQenState& d) { Bkk(d)[TMgnComBkk::kQLitres] = 5; },
     {"БИК: расход ниже нормы! 10,00.  5,00."}, [](TQenState& d) { Bkk(d)[TMgnComBkk::kQLitres] = 10; },
     {"БИК: расход в норме!"}, Flag::kBkkQLow},
    {"quality-block flow change has no numbers", [](TQenState& d) { Bkk(d)[TMgnComBkk::kDeltaQ] = 15; },
     {"БИК: резкое изменение расхода!"}, Nothing, {}, -1},
    {"quality-block temperature above", [](TQenState& d) { Bkk(d)[TMgnComBkk::kT] = 31; },
     {"БИК: температура выше нормы! 30,00.  31,00."}, [](TQenState& d) { Bkk(d)[TMgnComBkk::kT] = 20; },
     {"БИК: температура в норме!"}, -1},
    {"quality-block temperature change", [](TQenState& d) { Bkk(d)[TMgnComBkk::kDeltaT] = -4; },
     {"БИК: резкое изменение температуры!"}, Nothing, {}, -1},
    {"quality-block pressure above", [](TQenState& d) { Bkk(d)[TMgnComBkk::kP] = 2.5; },
     {"БИК: давление выше нормы! 2,00.  2,50."}, [](TQenState& d) { Bkk(d)[TMgnComBkk::kP] = 2.0; },
     {"БИК: давление в норме!"}, -1},
    {"quality-block pressure change", [](TQenState& d) { Bkk(d)[TMgnComBkk::kDeltaP] = 1.5; },
     {"БИК: резкое изменение давления!"}, Nothing, {}, -1},
    {"quality-block sensor not present is not checked",
     [](TQenState& d) {
       // With the pressure sensor switched off, neither the out-of-range pressure nor its step
       // produce a line.
       d.CstSum.Item[TCstSum::kBkkP] = 0;
       Bkk(d)[TMgnComBkk::kP] = 2.5;
       Bkk(d)[TMgnComBkk::kDeltaP] = 1.5;
     },
     {}, Nothing, {}, -1},
    // Instruments.
    {"density at the upper limit is above, A then B",
     [](TQenState& d) { Dns(d, 0)[TMgnDataDns::kRo] = Dns(d, 1)[TMgnDataDns::kRo] = 900; },
     {"Плотномер A: плотность выше нормы! 900,00.  900,00.", "Плотномер B: плотность выше нормы! 900,00.  900,00."},
     [](TQenState& d) { Dns(d, 0)[TMgnDataDns::kRo] = Dns(d, 1)[TMgnDataDns::kRo] = 899.99; },
     {"Плотномер A: плотность в норме!", "Плотномер B: плотность в норме!"}, Flag::kRoHigh},
    {"density at the lower limit is below",
     [](TQenState& d) { Dns(d, 0)[TMgnDataDns::kRo] = Dns(d, 1)[TMgnDataDns::kRo] = 800; },
     {"Плотномер A: плотность ниже нормы! 800,00.  800,00.", "Плотномер B: плотность ниже нормы! 800,00.  800,00."},
     [](TQenState& d) { Dns(d, 0)[TMgnDataDns::kRo] = Dns(d, 1)[TMgnDataDns::kRo] = 800.01; },
     {"Плотномер A: плотность в норме!", "Плотномер B: плотность в норме!"}, Flag::kRoLow},
    {"densitometer B temperature below", [](TQenState& d) { Dns(d, 1)[TMgnDataDns::kT] = -1; },
     {"Плотномер B: температура ниже нормы! 0,00.  -1,00."}, [](TQenState& d) { Dns(d, 1)[TMgnDataDns::kT] = 0; },
     {"Плотномер B: температура в норме!"}, -1},
    {"densitometer density change", [](TQenState& d) { Dns(d, 0)[TMgnDataDns::kDeltaRo] = 6; },
     {"Плотномер A: резкое изменение плотности! 844,00.  850,00."}, Nothing, {}, -1},
    {"densitometer temperature change", [](TQenState& d) { Dns(d, 1)[TMgnDataDns::kDeltaT] = 3.25; },
     {"Плотномер B: резкое изменение температуры! 16,75.  20,00."}, Nothing, {}, -1},
    {"leading viscometer B above",
     [](TQenState& d) {
       // B leads, and the difference limit is widened so that B reading 45 against A's 20 raises
       // only B's own range alarm.
       d.CstSum.Item[TCstSum::kLeadVsk] = 1;
       Com(d)[TAlarmCom::kDifVsk] = 100;
       Vsk(d, 1)[TMgnDataVsk::kKin] = 45;
     },
     {"Вискозиметр B: кин. вязкость выше нормы! 40,00.  45,00."},
     [](TQenState& d) { Vsk(d, 1)[TMgnDataVsk::kKin] = 40; }, {"Вискозиметр B: кин. вязкость в норме!"},
     Flag::kViscHigh},
    {"viscometer dynamic viscosity change", [](TQenState& d) { Vsk(d, 0)[TMgnDataVsk::kDeltaDyn] = -6; },
     {"Вискозиметр A: резкое изменение дин. вязкости! 23,00.  17,00."}, Nothing, {}, -1},
    {"viscometer kinematic viscosity change", [](TQenState& d) { Vsk(d, 1)[TMgnDataVsk::kDeltaKin] = 5.5; },
     {"Вискозиметр B: резкое изменение кин. вязкости! 14,50.  20,00."}, Nothing, {}, -1},
    // Discrete states.
    {"fire", SetInput(TMgnKontBkk::kBS13, 1), {"Пожар в БИК!"}, SetInput(TMgnKontBkk::kBS13, 0),
     {"Пожар в БИК устранен!"}, -1},
    {"dangerous gas", SetInput(TMgnKontBkk::kQT13h, 1), {"Опасная загазованность в БИК!"},
     SetInput(TMgnKontBkk::kQT13h, 0), {"Опасная загазованность в БИК устранена!"}, -1},
    {"raised gas", SetInput(TMgnKontBkk::kQT13l, 1), {"Повышенная загазованность в БИК!"},
     SetInput(TMgnKontBkk::kQT13l, 0), {"Повышенная загазованность в БИК устранена!"}, -1},
    {"cold quality block", SetInput(TMgnKontBkk::kTT13l, 1), {"Температура в БИК меньше -5°С!"},
     SetInput(TMgnKontBkk::kTT13l, 0), {"Температура в БИК в норме!"}, -1},
    {"sampler container full", SetInput(TMgnKontBkk::kLSH, 1), {"Емкость пробоотборника наполнена!"},
     SetInput(TMgnKontBkk::kLSH, 0), {"Емкость пробоотборника свободна!"}, -1},
    {"quality block off once its hold ran out", SetState(TMgnKontQen::kBkk, 0), {"БИК отключен!"},
     SetState(TMgnKontQen::kBkk, 3), {"БИК включен!"}, -1},
    {"a hold counter above 0 still reads on", SetState(TMgnKontQen::kBkk, 1), {}, Nothing, {}, -1},
    {"line block off", SetState(TMgnKontQen::kBil, 0), {"БИЛ отключен!"}, SetState(TMgnKontQen::kBil, 3),
     {"БИЛ включен!"}, -1},
    {"power supply", SetState(TMgnKontQen::kBgp, 0), {"БГП неисправен!"}, SetState(TMgnKontQen::kBgp, 3),
     {"Неисправность БГП устранена!"}, -1},
    {"module link lost lists the missing names",
     [](TQenState& d) {
       // The missing names are printed in parentheses exactly as stored, leading blank included.
       State(d)[TMgnKontQen::kLink] = 0;
       d.MissingNames = " TT FE1_N";
     },
     {"Нет связи с модулем ЛАМ! ( TT FE1_N )"}, SetState(TMgnKontQen::kLink, 1),
     {"Связь с модулем ЛАМ восстановлена!"}, -1},
    {"free gas", SetState(TMgnKontQen::kGas, 1), {"Свободный газ в нефти!"}, SetState(TMgnKontQen::kGas, 0),
     {"Свободного газа в нефти нет!"}, -1},
};

}  // namespace

// Each condition adds its lines once when it appears, nothing while it
// stays, and its clearing lines once when it goes.
TEST(AlarmChecks, EachConditionAddsItsLinesOnceWhenRaisedAndOnceWhenCleared) {
  // Each case gets a new fixture, so memories and flags from one case never carry into the next.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    AlarmFixture f;
    ASSERT_EQ(f.Check(), std::vector<std::string>{});
    c.raise(f.d());
    EXPECT_EQ(f.Check(), Stamped(c.raised));
    // A case that raises nothing checks that its flag stays 0, as the pressure-at-limit case does.
    if (c.flag >= 0) {
      EXPECT_EQ(f.d().FlagAlarmCom.Flag[c.flag], c.raised.empty() ? 0 : 1);
    }
    // The state is unchanged since the last pass, so the memory set by that pass keeps the
    // condition from being reported again.
    EXPECT_EQ(f.Check(), std::vector<std::string>{}) << "the condition stays";
    c.clear(f.d());
    EXPECT_EQ(f.Check(), Stamped(c.cleared));
    if (c.flag >= 0) {
      EXPECT_EQ(f.d().FlagAlarmCom.Flag[c.flag], 0);
    }
    EXPECT_EQ(f.Check(), std::vector<std::string>{});
  }
}

// Going from 31 to -2 in one step adds the low line and leaves both flags set. Back at 15, each
// pass clears only one of the two memories, so two passes each add a clearing line and the third
// adds nothing.
TEST(AlarmChecks, ARangeCrossedAtOnceClearsOneMemoryPerCycle) {
  AlarmFixture f;
  auto& t = Sum(f.d())[TMgnDataSum::kT];
  Com(f.d())[TAlarmCom::kDifT] = 100;
  t = 31;
  EXPECT_EQ(f.Check(), Stamped({"Температура выше нормы! 30,00.  31,00."}));
  t = -2;
  EXPECT_EQ(f.Check(), Stamped({"Температура ниже нормы! 0,00.  -2,00."}));
  EXPECT_EQ(f.d().FlagAlarmCom.Flag[Flag::kTHigh], 1);
  EXPECT_EQ(f.d().FlagAlarmCom.Flag[Flag::kTLow], 1);
  t = 15;
  EXPECT_EQ(f.Check(), Stamped({"Температура в норме!"}));
  EXPECT_EQ(f.Check(), Stamped({"Температура в норме!"}));
  EXPECT_EQ(f.Check(), std::vector<std::string>{});
}

TEST(AlarmChecks, StateFiveIsSetFromThePressureDifferenceOverTheReadValue) {
  AlarmFixture f;
  auto& dif = State(f.d())[TMgnKontQen::kDifP];
  // The pass recomputes this state on its own. With P equal to PIn it ends as 0; with PIn 1.02
  // against P 1.0 it ends as 1.
  dif = 1;  // as "dP_h=1" left it
  f.Check();
  EXPECT_EQ(dif, 0);
  Sum(f.d())[TMgnDataSum::kPIn] = 1.02;
  f.Check();
  EXPECT_EQ(dif, 1);
}

TEST(AlarmChecks, ALineSharpChangeCountsOnlyBetweenCyclesItRan) {
  AlarmFixture f;
  auto& v = Tpr(f.d(), 0);
  // With N 0 the line is not running. The pass that starts it at 1500, below the 1900 maximum,
  // reports no step. Only the next change, to 1350, is compared, with 1500 as the reading before;
  // afterwards the delta reads 0.
  v[TMgnDataTpr::kN] = 0;
  f.Check();
  v[TMgnDataTpr::kN] = 100;
  v[TMgnDataTpr::kQv] = 1500;  // starting up is no sharp change
  EXPECT_EQ(f.Check(), std::vector<std::string>{});
  v[TMgnDataTpr::kQv] = 1350;
  EXPECT_EQ(f.Check(), Stamped({"Линия 1: резкое изменение расхода! 1500,00.  1350,00."}));
  EXPECT_EQ(v[TMgnDataTpr::kDeltaQv], 0);
}

// The station's thermometer and manometer stand beside the lines' own
// sensors, whose mean the station sums keep in their place. A steady
// difference between the two is no sharp change; a real step of a reading
// raises one line, with the reading before it; an alarm raised meanwhile
// stays in the list however long the station runs so.
TEST(AlarmChecks, AStationReadingChangesOnlyAgainstItsOwnPreviousReading) {
  // This test runs whole engine cycles instead of one alarm pass, so the station sums are filled
  // from the packet. Each line has its own sensors here, and with CntTpr 2 the station keeps the
  // mean of TT1 and TT2.
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(2);
  e.D.CstSum.Item[TCstSum::kKontrTpr] = 0;
  for (auto& cst : e.D.CstTpr) cst.OwnT = cst.OwnP = 1;
  // A packet is a date line followed by one name=value line per reading, each ending in CR LF. The
  // gas flag is written as 0 or 1.
  auto packet = [](const std::string& tt, const std::string& pt, int gas) {
    std::string text = "15.01.2026 10:00:00\r\n";
    for (const std::string& l : {"TT=" + tt, "PT=" + pt, std::string("TT1=15"), std::string("TT2=15"),
                                 std::string("PT1=0.5"), std::string("PT2=0.5"), "G_h=" + std::to_string(gas)})
      text += l + "\r\n";
    return text;
  };
  // 3 K and 1 MPa are the limits: the station's readings stay 5 K and 1.3 MPa
  // above the lines' mean, free gas comes at the 10th cycle, and the
  // thermometer steps by 4 K and the manometer by -1.2 MPa at the 60th.
  for (int k = 1; k <= 70; ++k) {
    // The clock moves 5 units before each cycle. Cycles 1 to 59 keep the readings at 20 and 1.8
    // and switch gas on from cycle 10; cycles 60 to 70 send 24 and 0.6.
    f.Advance(5);
    f.Cycle(k < 60 ? packet("20", "1.8", k >= 10) : packet("24", "0.6", 1));
  }
  // Only lines that start with the sharp-change word are collected. Exactly one line for pressure
  // and one for temperature are expected, each with the reading before its step, even though the
  // station stays 5 K and 1.3 MPa away from the lines' mean.
  std::vector<std::string> sharp;
  bool gas = false;
  for (const std::string& l : e.D.ListAlarm.Lines()) {
    const std::string text = l.substr(0, l.size() - kStamp.size());
    if (text.starts_with("Резкое")) sharp.push_back(text);
    gas |= text == "Свободный газ в нефти!";
  }
  EXPECT_EQ(sharp, (std::vector<std::string>{"Резкое изменение давления! 1,80.  0,60.",
                                             "Резкое изменение температуры! 20,00.  24,00."}));
  EXPECT_TRUE(gas);
  EXPECT_DOUBLE_EQ(e.GetMgnDataSum(0), 15);  // the station sums still keep the lines' mean
}

TEST(AlarmChecks, AnEmptyCalibrationTableMakesEveryFnuAbnormal) {
  AlarmFixture f;
  // With every border 0, no row holds F/nu 30, so the line reports abnormal F/nu.
  f.d().KoefTpr[0] = TKoefTpr{};
  EXPECT_EQ(f.Check(), Stamped({"Линия 1: ненормальное значение F/nu! 30,00."}));
}

TEST(AlarmChecks, NumbersUseTheDecimalSeparator) {
  // Built with '.' as the separator, both numbers in the line use a point instead of a comma.
  AlarmFixture f('.');
  StationP(f.d(), 2.5);
  EXPECT_EQ(f.Check(), Stamped({"Давление выше нормы! 2.00.  2.50."}));
}

// The station's density and viscosity flags show the leading instrument's
// alarm, also after the lead moves to the other one.
TEST(AlarmChecks, InstrumentFlagsFollowTheLeadingInstrument) {
  AlarmFixture f;
  auto& flag = f.d().FlagAlarmCom.Flag;
  auto& item = f.d().CstSum.Item;
  // Both difference limits are widened so that one instrument's deviation raises only its own
  // range line.
  Com(f.d())[TAlarmCom::kDifDns] = Com(f.d())[TAlarmCom::kDifVsk] = 100;
  Dns(f.d(), 1)[TMgnDataDns::kRo] = 910;
  Vsk(f.d(), 0)[TMgnDataVsk::kKin] = 5;
  EXPECT_EQ(f.Check(), Stamped({"Плотномер B: плотность выше нормы! 900,00.  910,00.",
                                "Вискозиметр A: кин. вязкость ниже нормы! 10,00.  5,00."}));
  // A leads at first, so B's high density leaves kRoHigh at 0 while A's low viscosity sets
  // kViscLow. Once B leads, the same alarms add no new lines, but the flags swap.
  EXPECT_EQ(flag[Flag::kRoHigh], 0);
  EXPECT_EQ(flag[Flag::kViscLow], 1);
  item[TCstSum::kLeadDns] = item[TCstSum::kLeadVsk] = 1;
  EXPECT_EQ(f.Check(), std::vector<std::string>{});
  EXPECT_EQ(flag[Flag::kRoHigh], 1);
  EXPECT_EQ(flag[Flag::kViscLow], 0);
}

TEST(AlarmChecks, TheCycleRunsTheChecksThroughTheNotifyingPath) {
  EngineFixture f;
  // After one empty cycle, the link-lost line has empty parentheses. The last refresh code is 1,
  // and there is one code 6 for every alarm line.
  f.Cycle("");  // a fresh engine has no module link and no blocks working
  const auto& list = f.engine->D.ListAlarm;
  EXPECT_NE(std::find(list.Lines().begin(), list.Lines().end(), "Нет связи с модулем ЛАМ! ( )" + kStamp),
            list.Lines().end());
  ASSERT_FALSE(f.refresh.empty());
  EXPECT_EQ(f.refresh.back(), 1);
  EXPECT_EQ(std::count(f.refresh.begin(), f.refresh.end(), 6), list.Count());
}

// Both lists: text, two blanks, date and time; at most 100 lines, the oldest
// dropped; code 6 or 7 only from the notifying adder.
TEST(AlarmLists, BoundedAndNotifiedOnlyThroughTheNotifyingPath) {
  // Each row pairs the plain adder with the notifying one, names the list member both write to,
  // and gives the code the notifying one emits.
  struct ListCase {
    const char* name;
    void (TQenCalcA::*add)(const std::string&);
    void (TQenCalcA::*notify)(const std::string&);
    platform::TStringList TQenState::*list;
    int code;
  };
  const ListCase lists[] = {
      {"alarm", &TQenCalcA::AddAlarmLine, &TQenCalcA::NotifyAlarmLine, &TQenState::ListAlarm, 6},
      {"change log", &TQenCalcA::AddIzmenLine, &TQenCalcA::NotifyIzmenLine, &TQenState::ListIzmen, 7},
  };
  for (const auto& c : lists) {
    SCOPED_TRACE(c.name);
    // The clock starts two units before the turn of the year, so the Advance(2) below stamps the
    // new line with the next year's first second.
    EngineFixture f(',', platform::EncodeDateTime(2026, 12, 31, 23, 59, 58));
    TQenCalcA& e = *f.engine;
    auto& list = e.D.*c.list;
    for (int i = 0; i < 101; ++i) (e.*c.add)("line " + std::to_string(i));
    EXPECT_EQ(list.Count(), 100);
    EXPECT_EQ(list[0], "line 1  31.12.2026 23:59:58");
    EXPECT_TRUE(f.refresh.empty());
    f.Advance(2);
    (e.*c.notify)("new");
    EXPECT_EQ(f.refresh, std::vector<int>{c.code});
    EXPECT_EQ(list.Count(), 100);
    EXPECT_EQ(list[0], "line 2  31.12.2026 23:59:58");
    EXPECT_EQ(list[99], "new  01.01.2027 00:00:00");
    // A list loaded longer than the bound comes back to it with the next line.
    platform::TStringList loaded;
    // 150 loaded lines plus one new line make 151. Trimming back to 100 drops the 51 oldest, so
    // old 51 comes first.
    for (int i = 0; i < 150; ++i) loaded.Add("old " + std::to_string(i));
    list = loaded;
    (e.*c.add)("next");
    EXPECT_EQ(list.Count(), 100);
    EXPECT_EQ(list[0], "old 51");
  }
}
