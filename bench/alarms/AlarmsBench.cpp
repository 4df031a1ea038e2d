// The alarm checks run once per metering cycle, after the period rollover.
// Measured at 13 lines: a quiet station, and the worst case in which every
// check raises or clears its alarm in every cycle. Each beside a plain loop
// of as many checks as can raise an alarm (a value against its upper and
// lower limit, a memory byte), which in the worst case also stamps the
// texts of the same alarms with the date and time of the moment and keeps
// them in a ring of the alarm list's bound (TPlainAlarmList).
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <ctime>
#include <string>
#include <vector>

#include "bench/support/Floor.h"
#include "engine/AlarmChecks.h"
#include "engine/QenCalcA.h"

namespace {

// All 13 lines running and every value inside its limits, or (alarmed) every
// value outside them and every discrete state active.
void SetScene(TQenState& d, bool alarmed) {
  const double k = alarmed ? 3.0 : 1.0;
  d.CstSum.Item[TCstSum::kCntTpr] = qen::kMaxTpr;
  d.CstSum.Item[TCstSum::kBkkT] = d.CstSum.Item[TCstSum::kBkkP] = d.CstSum.Item[TCstSum::kBkkQ] = 1;
  auto& sum = d.Mgn.Sum.Value;
  sum[TMgnDataSum::kT] = 20 * k;
  sum[TMgnDataSum::kP] = 1.0 * k;
  sum[TMgnDataSum::kPIn] = 1.0 * k + (alarmed ? 0.5 : 0);
  sum[TMgnDataSum::kDeltaT] = sum[TMgnDataSum::kDeltaP] = alarmed ? 10 : 0;
  for (int n = 0; n < 2; ++n) {
    auto& dns = d.Mgn.Dns[n].Value;
    dns[TMgnDataDns::kRo] = alarmed ? 950 + n * 10 : 850;
    dns[TMgnDataDns::kT] = 20 * k;
    dns[TMgnDataDns::kDeltaRo] = dns[TMgnDataDns::kDeltaT] = alarmed ? 10 : 0;
    auto& vsk = d.Mgn.Vsk[n].Value;
    vsk[TMgnDataVsk::kKin] = alarmed ? 50 + n * 5 : 20;
    vsk[TMgnDataVsk::kDyn] = 17;
    vsk[TMgnDataVsk::kDeltaDyn] = vsk[TMgnDataVsk::kDeltaKin] = alarmed ? 10 : 0;
  }
  for (int n = 0; n < qen::kMaxTpr; ++n) {
    auto& v = d.Mgn.Tpr[n].Value;
    v[TMgnDataTpr::kN] = 100;
    v[TMgnDataTpr::kFnu] = alarmed ? 95 : 30;
    v[TMgnDataTpr::kQv] = alarmed ? 2500 : 500;
    d.KoefTpr[n].Abc[0].Value[TAbcRange::kFnuLow] = 10;
    d.KoefTpr[n].Abc[0].Value[TAbcRange::kFnuHigh] = 50;
    d.KoefTpr[n].Abc[1].Value[TAbcRange::kFnuLow] = 50;
    d.KoefTpr[n].Abc[1].Value[TAbcRange::kFnuHigh] = 90;
  }
  auto& bkk = d.Mgn.ComBkk.Value;
  bkk[TMgnComBkk::kT] = 20 * k;
  bkk[TMgnComBkk::kP] = 1.0 * k;
  bkk[TMgnComBkk::kQLitres] = 20 * k;
  bkk[TMgnComBkk::kDeltaT] = bkk[TMgnComBkk::kDeltaP] = bkk[TMgnComBkk::kDeltaQ] = alarmed ? 20 : 0;
  for (int i = 0; i < 5; ++i) d.Mgn.KontBkk.Input[i] = alarmed ? 1 : 0;
  auto& st = d.Mgn.KontQen.State;
  st[TMgnKontQen::kBkk] = st[TMgnKontQen::kBil] = st[TMgnKontQen::kBgp] = alarmed ? 0 : 3;
  st[TMgnKontQen::kLink] = alarmed ? 0 : 1;
  st[TMgnKontQen::kGas] = alarmed ? 1 : 0;
}

// The texts of the alarms one check pass gives on the scene.
std::vector<std::string> AlarmTexts(TQenState& d, bool alarmed) {
  std::vector<std::string> texts;
  SetScene(d, alarmed);
  qen::CheckAlarms(d, [&](const std::string& s) { texts.push_back(s); });
  return texts;
}

// The checks of the floor: a value, its limits and memory byte each.
class TPlainChecks {
 public:
  explicit TPlainChecks(std::size_t count) : values_(count), memory_(count) {}

  // Every value inside (0) or outside (1) its limits; the alarms that came or went.
  std::size_t Run(int outside) {
    for (std::size_t i = 0; i < values_.size(); ++i) values_[i] = (outside != 0 ? 300.0 : 50.0) + 0.1 * static_cast<double>(i);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < values_.size(); ++i) {
      const uint8_t now = values_[i] > kUpper || values_[i] < kLower ? 1 : 0;
      changed += now != memory_[i];
      memory_[i] = now;
    }
    return changed;
  }

 private:
  static constexpr double kUpper = 200, kLower = 0;
  std::vector<double> values_;
  std::vector<uint8_t> memory_;
};

// The alarm list of the floor: each text stamped as the engine stamps it
// ("  dd.mm.yyyy hh:nn:ss", read from the clock for every line) into a
// ring of as many slots as the list keeps.
class TPlainAlarmList {
 public:
  TPlainAlarmList() {
    for (std::string& slot : slots_) slot.reserve(256);
  }
  void Add(const std::string& text) {
    std::string& slot = slots_[next_++ % slots_.size()];
    slot.assign(text);
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char stamp[32];
    char* at = stamp;
    const auto two = [&](int v, char after) {
      *at++ = static_cast<char>('0' + v / 10);
      *at++ = static_cast<char>('0' + v % 10);
      *at++ = after;
    };
    *at++ = ' ';
    *at++ = ' ';
    two(t.tm_mday, '.');
    two(t.tm_mon + 1, '.');
    at = std::to_chars(at, stamp + sizeof stamp, t.tm_year + 1900).ptr;
    *at++ = ' ';
    two(t.tm_hour, ':');
    two(t.tm_min, ':');
    two(t.tm_sec, ' ');
    slot.append(stamp, static_cast<std::size_t>(at - stamp - 1));
  }

 private:
  std::array<std::string, qen::kMaxListLines> slots_;
  std::size_t next_ = 0;
};

void BM_AlarmChecksQuiet(benchmark::State& state) {
  TQenCalcA engine;
  const qen::TAlarmSink sink = [&engine](const std::string& s) { engine.NotifyAlarmLine(s); };
  TPlainChecks plain(AlarmTexts(engine.D, true).size());
  SetScene(engine.D, false);
  qen::CheckAlarms(engine.D, sink);
  RunAgainstFloor(
      state, [&] { qen::CheckAlarms(engine.D, sink); }, [&] { benchmark::DoNotOptimize(plain.Run(0)); });
  state.counters["lines"] = engine.D.ListAlarm.Count();
}
BENCHMARK(BM_AlarmChecksQuiet)->UseManualTime();

void BM_AlarmChecksAllToggling(benchmark::State& state) {
  TQenCalcA engine;
  const qen::TAlarmSink sink = [&engine](const std::string& s) { engine.NotifyAlarmLine(s); };
  const std::array<std::vector<std::string>, 2> texts = {AlarmTexts(engine.D, true), AlarmTexts(engine.D, false)};
  TPlainChecks plain(texts[0].size());
  TPlainAlarmList list;
  int alarmed = 0;
  RunAgainstFloor(
      state, [&] { qen::CheckAlarms(engine.D, sink); },
      [&] {
        benchmark::DoNotOptimize(plain.Run(alarmed));
        for (const std::string& text : texts[static_cast<std::size_t>(1 - alarmed)]) list.Add(text);
      },
      1,
      [&] {
        alarmed = 1 - alarmed;
        SetScene(engine.D, alarmed != 0);
      });
  state.SetLabel(std::to_string(texts[0].size()) + " alarms raised and cleared in turn");
}
BENCHMARK(BM_AlarmChecksAllToggling)->UseManualTime();

}  // namespace
