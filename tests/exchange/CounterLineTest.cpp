// Turbine-meter pulses end to end, wired as the station wires them: an Rk2h
// module on the emulator, a real tpSistem.cfg, TFelLam polling the line and
// a real engine taking each cycle's named values. The pulses become N, T and
// F and then the line's volume, across a counter wrap and across a restart
// with the baseline in Priem.bin or in the module's memory; and a K-factor
// of the engine reaches the module, tpRk2h.cfg and the module's FLASH.
#include <sys/stat.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <regex>

#include "engine/QenCalcA.h"
#include "exchange/FelLam.h"
#include "exchange/FlashSettings.h"
#include "modules/drivers/ModelUnit.h"
#include "platform/Numbers.h"
#include "tests/exchange/LineFixture.h"
#include "tests/support/CounterModule.h"
#include "tests/support/FlashModule.h"

namespace {

using T = TMgnDataTpr;

// With the configured quartz a tick is 0.54239 µs: 50 pulses in 368 738
// ticks are 250 Hz over 0.2 s.
constexpr uint32_t kPulsesPerRead = 50;
constexpr uint32_t kTicksPerRead = 368738;
constexpr double kKFactor = 500;

class CounterLine : public ModuleLineTest {
 protected:
  // One packet of named values, as numbers by name.
  using TPacket = std::map<std::string, std::string>;
  struct TEngineCycle {
    double n, time, volume, qv;
  };

  void SetUp() override {
    platform::SetSystemDecimalSeparator(',');
    ModuleLineTest::SetUp();
    module = testsupport::CounterModule::Make("Rk2h");
    emu.Attach(2, module);
    WriteCfg("tpRk2h.cfg", {"Rk2h 1 1 23 2 7374.7253 1 1 0 0 2.0000 4.0000"});
  }

  void TearDown() override {
    Stop();
    ModuleLineTest::TearDown();
  }

  void Mapping(const std::string& mode, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> cfg = {"FLAGRK2A=" + mode, "[", "Rk2h 1", "FE1_N=1 N", "FE1_T=1 T", "FE1_F=1 F",
                                    "FE1_HN=1 HN", "]"};
    cfg.insert(cfg.end(), extra.begin(), extra.end());
    WriteCfg("tpSistem.cfg", cfg);
  }

  // A station session: the module line and an engine with one line whose
  // K-factor is 500 at any frequency, wired as the station wires them;
  // `afterAnswer` runs on the worker after each answer line is taken.
  void Start(std::function<TDateTime()> clock = platform::Now, std::function<void()> afterAnswer = {}) {
    lam = std::make_unique<TFelLam>();
    lam->Clock = std::move(clock);
    if (afterAnswer) {
      lam->OnGet = [get = lam->OnGet, afterAnswer](QObject* sender) {
        get(sender);
        afterAnswer();
      };
    }
    engine = std::make_unique<TQenCalcA>();
    engine->SetCntTpr(1);
    engine->D.KoefTpr[0].Abc[0].Value = {0, 1e9, 0, 0, kKFactor, 0};
    engine->D.AlarmTpr[0].QMax = 1e12;
    lam->OnAllDataFromLam = [this](QObject*) {
      const std::string text = lam->ExecGet("GetStrOutData");
      platform::TStringList lines;
      lines.SetText(text);
      TPacket packet;
      for (const std::string& line : lines.Lines())
        if (line.find('=') != std::string::npos) packet[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
      packets.push_back(packet);
      engine->SetStrOutData(text);
    };
    engine->OnSendStrData = [this](QObject*, const std::string& text) { lam->ExecSet("CmdDataToSistem " + text); };
    engine->OnRefreshData = [this](QObject*, int code) {
      if (code != 1) return;
      const auto& v = engine->D.Mgn.Tpr[0].Value;
      cycles.push_back({v[T::kN], v[T::kTime], v[T::kV], v[T::kQv]});
      wait.Poke();
    };
    ASSERT_EQ(lam->ExecSet("SetPathCfg cfg"), "cfg\\");
    ASSERT_EQ(lam->ExecSet("SetMinTime 171"), "171");
    ASSERT_EQ(lam->ExecSet("CmdOpenPribor 1"), "1");
    lam->ExecSet("CmdPauze 0");
  }

  // The station closing: the line paused, the files saved, the line closed.
  void Stop() {
    if (!lam) return;
    lam->ExecSet("CmdPauze 1");
    lam->SaveCfg();
    lam.reset();
    engine.reset();
  }

  bool AwaitPackets(const std::function<bool(const TPacket&)>& which, size_t n) {
    return wait.Until([&] { return static_cast<size_t>(std::count_if(packets.begin(), packets.end(), which)) >= n; });
  }
  static bool WithN(const TPacket& p) { return p.count("FE1_N") != 0; }
  static double Number(const std::string& text) { return platform::ParseReal(text, ',').value_or(-1); }
  static uint32_t Count(const TPacket& p) { return static_cast<uint32_t>(*platform::ParseInt(p.at("FE1_HN"))); }

  std::shared_ptr<testsupport::CounterModule> module;
  std::unique_ptr<TFelLam> lam;
  std::unique_ptr<TQenCalcA> engine;
  std::vector<TPacket> packets;
  std::vector<TEngineCycle> cycles;
};

}  // namespace

// Every pulse the module counted from the first baseline to the last count
// mapped reaches the engine exactly once: over the counter's top, and over
// a stop of the station during which the module went on counting.
TEST_F(CounterLine, PulsesReachTheEngineAcrossAWrapAndARestart) {
  module->SetCounts(1, 0xFFFFFF00, 1000, kPulsesPerRead, kTicksPerRead);
  Mapping("1");
  Start();
  ASSERT_TRUE(AwaitPackets(WithN, 7));
  Stop();
  ASSERT_FALSE(WithN(packets.front())) << "the first cycle only takes the baseline";
  const uint32_t first = Count(packets.front());
  const size_t firstSession = packets.size();
  EXPECT_EQ(env.read("cfg/Priem.bin").size(), 32u);

  // The module counts on while the station is down.
  const auto [pulses, time] = module->Counts(1);
  module->SetCounts(1, pulses + 5000, time + 100 * kTicksPerRead, kPulsesPerRead, kTicksPerRead);
  Start();
  ASSERT_TRUE(AwaitPackets(WithN, firstSession + 2));
  Stop();
  ASSERT_TRUE(WithN(packets[firstSession])) << "the baseline came from Priem.bin";

  double total = 0;
  bool wrapped = false;
  for (size_t i = 1; i < packets.size(); ++i) {
    const TPacket& p = packets[i];
    if (!WithN(p)) continue;
    total += Number(p.at("FE1_N"));
    if (i != firstSession) {
      EXPECT_EQ(p.at("FE1_N"), "50") << i;
      EXPECT_NEAR(Number(p.at("FE1_T")), kTicksPerRead * 4000 / 7374.7253 / 1e6, 1e-5) << i;
      EXPECT_NEAR(Number(p.at("FE1_F")), 250, 0.01) << i;
    } else {
      // The driver's first read after the restart has no earlier counts to
      // compare with: the frequency is the pulses over their interval.
      EXPECT_NEAR(Number(p.at("FE1_F")), Number(p.at("FE1_N")) / Number(p.at("FE1_T")), 1e-6) << i;
    }
    wrapped = wrapped || Count(p) < Count(packets[i - 1]);
  }
  EXPECT_TRUE(wrapped);
  EXPECT_EQ(total, static_cast<uint32_t>(Count(packets.back()) - first)) << "no pulse lost or counted twice";
  EXPECT_GE(Number(packets[firstSession].at("FE1_N")), 5000 + kPulsesPerRead);

  // The engine took them: the line's volume is N over its K-factor.
  size_t flowing = 0;
  for (const TEngineCycle& c : cycles) {
    if (c.n == 0) continue;
    ++flowing;
    EXPECT_DOUBLE_EQ(c.volume, c.n / kKFactor);
  }
  EXPECT_GE(flowing, 4u);
}

// Each cycle's baseline is on the disk before the engine takes the cycle:
// a program killed after the engine wrote its records (at an hour close)
// and before the baseline was saved would count the cycle again at its next
// start.
TEST_F(CounterLine, TheBaselineIsSavedBeforeTheEngineTakesTheCycle) {
  module->SetCounts(1, 1000, 1000, kPulsesPerRead, kTicksPerRead);
  Mapping("1");
  Start();
  std::vector<std::pair<uint32_t, uint32_t>> counts;  // the cycle's, and Priem.bin's as the engine takes it
  const auto take = lam->OnAllDataFromLam;
  lam->OnAllDataFromLam = [&, take](QObject* sender) {
    const std::string priem = env.read("cfg/Priem.bin");
    take(sender);
    uint32_t saved = 0;
    for (size_t k = 0; k < 4 && k < priem.size(); ++k) saved |= static_cast<uint32_t>(static_cast<uint8_t>(priem[k])) << (8 * k);
    counts.emplace_back(Count(packets.back()), saved);
  };
  ASSERT_TRUE(AwaitPackets(WithN, 3));
  Stop();
  for (const auto& [count, saved] : counts) EXPECT_EQ(saved, count);
}

// The station's clock set back an hour and then two hours ahead while the
// line runs, and a restart whose kept baseline lies an hour ahead of the
// clock: every pulse still reaches the engine, each cycle's over the
// interval its edge times give.
TEST_F(CounterLine, AClockSetBackOrAheadLosesNoPulse) {
  module->SetCounts(1, 1000, 1000, kPulsesPerRead, kTicksPerRead);
  Mapping("1");
  std::atomic<double> offset{0};  // days
  const auto clock = [&] { return platform::Now() + offset.load(); };
  constexpr double kHour = 1.0 / 24;
  Start(clock);
  ASSERT_TRUE(AwaitPackets(WithN, 3));
  offset = -kHour;
  ASSERT_TRUE(AwaitPackets(WithN, 6));
  offset = kHour;
  ASSERT_TRUE(AwaitPackets(WithN, 9));
  Stop();
  const size_t firstSession = packets.size();

  // Down while the module counts on; the clock is right again at the start.
  const auto [pulses, time] = module->Counts(1);
  module->SetCounts(1, pulses + 5000, time + 100 * kTicksPerRead, kPulsesPerRead, kTicksPerRead);
  offset = 0;
  Start(clock);
  ASSERT_TRUE(AwaitPackets(WithN, firstSession + 2));
  Stop();

  double total = 0;
  for (size_t i = 1; i < packets.size(); ++i) {
    const TPacket& p = packets[i];
    if (!WithN(p)) continue;
    total += Number(p.at("FE1_N"));
    EXPECT_GT(Number(p.at("FE1_T")), 0) << i;
    EXPECT_GT(Number(p.at("FE1_F")), 0) << i;
    if (i != firstSession) {
      EXPECT_EQ(p.at("FE1_N"), "50") << i;
    }
  }
  EXPECT_GE(Number(packets[firstSession].at("FE1_N")), 5000 + kPulsesPerRead);
  EXPECT_EQ(total, static_cast<uint32_t>(Count(packets.back()) - Count(packets.front()))) << "no pulse lost";
  for (const TEngineCycle& c : cycles) EXPECT_GE(c.time, 0);
}

// The station held up between the module's read and the end of its cycle
// (busy, or stopped for a moment): that cycle ends late, and the next one
// ends soon after it. Every cycle still reports its pulses over the time
// they took, so its flow is the module's, not the pulses over the shorter
// time between the two cycles' ends. The station's time here is the
// module's own: its time base runs on through the hold-up, and so do its
// pulses.
TEST_F(CounterLine, ACycleAfterAHoldUpReportsItsPulsesOverTheirTime) {
  constexpr uint32_t kReadsPerStep = 10;  // a read every 2 s of pulses at 250 Hz
  constexpr uint32_t kHeldReads = 3;      // a hold-up of 6 s, beyond the gap allowed
  module->SetCounts(1, 1000, 1000, kPulsesPerRead * kReadsPerStep, kTicksPerRead * kReadsPerStep);
  Mapping("1");
  const double tick = 4000 / 7374.7253 / 1e6 / 86400;  // days
  const auto clock = [this, tick] { return 46000.5 + module->Counts(1).second * tick; };
  std::atomic<int> answers{0};
  const auto holdUp = [&] {
    if (++answers != 4) return;
    const auto [pulses, time] = module->Counts(1);
    module->SetCounts(1, pulses + kHeldReads * kPulsesPerRead * kReadsPerStep,
                      time + kHeldReads * kTicksPerRead * kReadsPerStep, kPulsesPerRead * kReadsPerStep,
                      kTicksPerRead * kReadsPerStep);
  };
  Start(clock, holdUp);
  ASSERT_TRUE(AwaitPackets(WithN, 7));
  Stop();

  const double f = 1e6 / (kTicksPerRead * 4000 / 7374.7253 / kPulsesPerRead);
  bool heldUp = false;
  for (size_t i = 1; i < packets.size(); ++i) {
    const TPacket& p = packets[i];
    if (!WithN(p)) continue;
    const double n = Number(p.at("FE1_N")), t = Number(p.at("FE1_T"));
    heldUp = heldUp || n == static_cast<double>((kHeldReads + 1) * kPulsesPerRead * kReadsPerStep);
    EXPECT_NEAR(n / t, f, 0.01) << i << ": " << n << " pulses over " << t << " s";
  }
  EXPECT_TRUE(heldUp) << "no cycle came after the hold-up";
  for (const TEngineCycle& c : cycles) {
    if (c.n != 0) {
      EXPECT_NEAR(c.qv, f / kKFactor * 3600, 0.1) << c.n << " pulses over " << c.time << " s";
    }
  }
}

namespace {

// A turbine meter's flow, and the module that counts it on a clock of its
// own: each read of channel 1 is `step` seconds after the one before (or as
// long as the test says), and reports the pulses counted up to then and the
// tick of the last one. The station's clock is the module's.
class TMeteredFlow {
 public:
  // From each moment on (seconds), that many pulses a second (0: standing).
  TMeteredFlow(std::vector<std::pair<double, double>> rates, std::shared_ptr<testsupport::CounterModule> module)
      : rates_(std::move(rates)), module_(std::move(module)) {}

  // Read `read` (1, 2, ...) comes `seconds` after the one before.
  void Gap(int read, double seconds) { gaps_[read] = seconds; }
  double Seconds() const { return seconds_.load(); }

  // The module as the emulator serves it: the counts brought to the moment
  // of each read of channel 1.
  std::shared_ptr<testsupport::EmulatedModule> Module() {
    auto clocked = std::make_shared<testsupport::ScriptedModule>("Rk2h");
    for (int cmd : {1, 2, 4, 5, 6}) clocked->On(cmd, [this, cmd](const std::string& p) { return module_->Answer(cmd, p); });
    clocked->On(3, [this](const std::string& p) {
      const auto gap = gaps_.find(++reads_);
      seconds_ = seconds_ + (gap == gaps_.end() ? kReadSeconds : gap->second);
      const auto [pulses, edge] = At(seconds_);
      module_->SetCounts(1, static_cast<uint32_t>(1000 + pulses),
                         static_cast<uint32_t>(std::llround(edge * kTicksPerRead / kReadSeconds)));
      return module_->Answer(3, p);
    });
    return clocked;
  }

  static constexpr double kReadSeconds = 0.2;

 private:
  // The pulses counted up to `t` and the moment of the last of them (a
  // pulse due at `t` itself is counted, whatever the rounding of `t`).
  std::pair<uint64_t, double> At(double t) const {
    const auto whole = [](double x) { return std::floor(x + 1e-6); };
    double counted = 0, last = 0;
    for (size_t k = 0; k < rates_.size() && rates_[k].first < t; ++k) {
      const auto [from, rate] = rates_[k];
      const double to = k + 1 < rates_.size() ? std::min(t, rates_[k + 1].first) : t;
      const double upTo = whole(counted + rate * (to - from));
      if (rate > 0 && upTo > whole(counted)) last = from + (upTo - counted) / rate;
      counted += rate * (to - from);
    }
    return {static_cast<uint64_t>(whole(counted)), last};
  }

  std::vector<std::pair<double, double>> rates_;
  std::shared_ptr<testsupport::CounterModule> module_;
  std::map<int, double> gaps_;
  int reads_ = 0;
  std::atomic<double> seconds_{0};
};

// Every cycle's N, T and F tell one flow: F is N over T.
void ExpectOneInterval(const std::vector<std::map<std::string, std::string>>& packets) {
  for (size_t i = 0; i < packets.size(); ++i) {
    const auto& p = packets[i];
    if (p.count("FE1_N") == 0 || p.at("FE1_N") == "0") continue;
    const double n = platform::ParseReal(p.at("FE1_N"), ',').value_or(-1);
    const double t = platform::ParseReal(p.at("FE1_T"), ',').value_or(-1);
    const double f = platform::ParseReal(p.at("FE1_F"), ',').value_or(-1);
    EXPECT_NEAR(n / t, f, f * 1e-4) << i << ": " << n << " pulses over " << t << " s at " << f << " Hz";
  }
}

}  // namespace

// The meter stood (its edge times still) and starts right after a read: the
// first cycle of the flow has its pulses over the time since that read, not
// over the time since the meter's last pulse, nor over the gap allowed.
TEST_F(CounterLine, TheFirstCycleOfAFlowReportsItsPulsesOverTheirTime) {
  constexpr int kStandingReads = 10;
  TMeteredFlow flow({{0, 0}, {kStandingReads * TMeteredFlow::kReadSeconds, 250}}, module);
  emu.Attach(2, flow.Module());
  Mapping("1");
  Start([&flow] { return 46000.5 + flow.Seconds() / 86400; });
  const auto flowing = [](const TPacket& p) { return WithN(p) && p.at("FE1_N") != "0"; };
  ASSERT_TRUE(AwaitPackets(flowing, 3));
  Stop();
  ExpectOneInterval(packets);
  for (const TPacket& p : packets) {
    if (flowing(p)) {
      EXPECT_NEAR(Number(p.at("FE1_F")), 250, 0.5) << p.at("FE1_N") << " pulses over " << p.at("FE1_T") << " s";
    }
  }
}

// The station held up two and a half hours, longer than the edge counter's
// round: the batch that ran ended inside the gap and a new one began. The
// first cycle after it has its pulses over the time between the two reads
// (the edge times have wrapped), its frequency theirs; the next one is the
// new batch's.
TEST_F(CounterLine, AFlowAcrossALongHoldUpIsReportedOverTheTimeBetweenTheReads) {
  constexpr int kHeldRead = 6;
  constexpr double kHold = 9000;
  const double held = (kHeldRead - 1) * TMeteredFlow::kReadSeconds;  // the last read before the hold
  TMeteredFlow flow({{0, 250}, {held + 600, 0}, {held + kHold - 60, 100}}, module);
  flow.Gap(kHeldRead, kHold);
  emu.Attach(2, flow.Module());
  Mapping("1");
  Start([&flow] { return 46000.5 + flow.Seconds() / 86400; });
  ASSERT_TRUE(AwaitPackets([&flow](const TPacket& p) { return WithN(p) && flow.Seconds() > kHold + 1; }, 3));
  Stop();
  ExpectOneInterval(packets);
  bool after = false;
  for (const TPacket& p : packets) {
    if (!WithN(p) || p.at("FE1_N") == "0") continue;
    const double n = Number(p.at("FE1_N")), t = Number(p.at("FE1_T")), f = Number(p.at("FE1_F"));
    if (n > 100000) {
      EXPECT_EQ(n, 250 * 600 + 100 * 60);
      EXPECT_NEAR(t, kHold, 2 * TMeteredFlow::kReadSeconds);
      after = true;
    } else {
      EXPECT_NEAR(f, after ? 100 : 250, 0.5) << n << " pulses over " << t << " s";
    }
  }
  EXPECT_TRUE(after) << "no cycle came after the hold-up";
}

// A counter module answers one request twice, 5 ms apart (a converter that
// repeats a frame): the line reads each reply as its own request's again
// from the next cycle on, and every pulse reaches the engine once.
TEST_F(CounterLine, AReplyGivenTwiceLosesNoPulse) {
  module->SetCounts(1, 1000, 1000, kPulsesPerRead, kTicksPerRead);
  Mapping("1");
  Start();
  ASSERT_TRUE(AwaitPackets(WithN, 3));
  emu.MisbehaveOnce(2, testsupport::ModuleEmulator::TReplyFault::Twice);
  ASSERT_TRUE(wait.Until([&] { return !emu.Misbehaviours().empty(); }));
  const size_t before = static_cast<size_t>(std::count_if(packets.begin(), packets.end(), WithN));
  ASSERT_TRUE(AwaitPackets(WithN, before + 6)) << "the line stopped giving values";
  Stop();
  // The cycle of the fault may read "Err 5"; the next one brings its pulses.
  double total = 0;
  std::string seen;
  for (const TPacket& p : packets) {
    if (WithN(p) && p.at("FE1_N") != "Err 5") total += Number(p.at("FE1_N"));
    seen += " " + (WithN(p) ? p.at("FE1_N") : "-");
  }
  EXPECT_EQ(total, static_cast<uint32_t>(Count(packets.back()) - Count(packets.front()))) << "N of each cycle:" << seen;
  EXPECT_EQ(packets.back().at("FE1_N"), "50");
}

// The driver's first read of an Rk2a module after the line opens has no
// earlier counts, so no frequency: its F gives no value that cycle (the
// engine keeps the one before) rather than the mark, and the frequency in
// the cycles after it.
TEST_F(CounterLine, AnRk2aGivesNoFrequencyInItsFirstCycle) {
  auto rk2a = testsupport::CounterModule::Make("Rk2a");
  rk2a->SetCounts(1, 1000, 1000, kPulsesPerRead, kTicksPerRead);
  emu.Attach(3, rk2a);
  WriteCfg("tpRk2a.cfg", {"Rk2a 1 1 23 3 7374.2978 1 1 0 0"});
  Mapping("1", {"[", "Rk2a 1", "FA_F=1 F", "FA_HN=1 HN", "]"});
  for (int session = 0; session < 2; ++session) {
    const size_t first = packets.size();
    Start();
    ASSERT_TRUE(AwaitPackets([](const TPacket& p) { return p.count("FA_F") != 0; }, first + 2));
    Stop();
    ASSERT_EQ(packets[first].count("FA_HN"), 1u) << "the module answered";
    EXPECT_EQ(packets[first].count("FA_F"), 0u) << packets[first].at("FA_F");
    for (size_t i = first + 1; i < packets.size(); ++i) {
      ASSERT_EQ(packets[i].count("FA_F"), 1u) << i;
      EXPECT_NEAR(Number(packets[i].at("FA_F")), 250, 0.1) << i;
    }
  }
}

// Mode 2: a module whose memory holds no baseline gives no values; the
// station writes its baseline there, and from then on the values flow.
TEST_F(CounterLine, BaselineInTheModuleMemory) {
  module->SetCounts(1, 1000, 1000, kPulsesPerRead, kTicksPerRead);
  Mapping("2");
  Start();
  ASSERT_TRUE(AwaitPackets(WithN, 3));
  Stop();
  EXPECT_FALSE(WithN(packets.front()));
  const auto n = std::find_if(packets.begin(), packets.end(), WithN);
  EXPECT_EQ(static_cast<int>(Number(n->at("FE1_N"))) % kPulsesPerRead, 0u);
  for (auto p = n + 1; p != packets.end(); ++p) {
    if (WithN(*p)) {
      EXPECT_EQ(p->at("FE1_N"), "50");
    }
  }
  const std::regex hex("[0-9A-F]{16}");
  EXPECT_TRUE(std::regex_match(module->Memory(1), hex)) << module->Memory(1);
  EXPECT_TRUE(std::regex_match(module->Memory(2), hex)) << module->Memory(2);
  EXPECT_FALSE(std::filesystem::exists(env.path("cfg/Priem.bin")));
}

// A K-factor of the engine: the request sets the module's divider of that
// channel and sends the other as tpRk2h.cfg keeps it; the file keeps the new
// one; after the next data cycle the FLASH service writes the changed one,
// with the worker parked and the line paused, and the line runs on.
TEST_F(CounterLine, DividerToTheModuleAndItsFlash) {
  struct TCall {
    std::vector<double> args;
    bool parked, paused;
  };
  std::vector<TCall> calls;
  WriteCfg("tp9171.cfg", {";Адрес Номер Резонатор Скорость", "$320 1 10994000 4800"});
  Mapping("0", {"FLASHRK2H=1", "[", "Rk2h 1", "FE1_KF=1 KF", "FE2_KF=2 KF", "]"});
  Start();
  lam->DividerService.OpenCnl = [&](int32_t port, int32_t resonator, int32_t baud, int32_t line, int32_t address) {
    calls.push_back({{double(port), double(resonator), double(baud), double(line), double(address)},
                     lam->WorkerParked(), prbr32::PriborPauze != 0});
    return true;
  };
  lam->DividerService.SetDivider = [&](int32_t d, double value) {
    calls.push_back({{double(d), value}, lam->WorkerParked(), prbr32::PriborPauze != 0});
  };
  ASSERT_TRUE(AwaitPackets(WithN, 1));

  lam->ExecSet("CmdDataToSistem FE1_KF=1234,5");
  ASSERT_TRUE(wait.Until([&] { return calls.size() >= 2; }));
  ASSERT_EQ(calls.size(), 2u) << "divider 2 did not change";
  EXPECT_EQ(calls[0].args, (std::vector<double>{0x320, 10794000, 9600, 1, 2}));
  EXPECT_EQ(calls[1].args, (std::vector<double>{1, 1234.5}));
  EXPECT_TRUE(calls[0].parked && calls[0].paused);
  EXPECT_FALSE(lam->Pauze());
  EXPECT_EQ(lam->DividerPending, 0);
  EXPECT_EQ(env.read("cfg/tpRk2h.cfg"), "Rk2h 1 1 23 2 7374.7253 1 1 0 0 1234.5 4.0000\r\n");
  ASSERT_FALSE(module->DividerWrites().empty());
  EXPECT_EQ(testsupport::CounterModule::Dividers(module->DividerWrites().back()), std::make_pair(1234.5, 4.0));

  const size_t before = packets.size();
  EXPECT_TRUE(AwaitPackets([](const TPacket&) { return true; }, before + 1)) << "the line runs on";
  // Only now: the resume lets the worker go, which leaves its park when it
  // is next scheduled, later on a loaded machine.
  EXPECT_FALSE(lam->WorkerParked());
}

// The same K-factor through the station's own FLASH service: without the
// site's settings the FLASH write is refused with a line in the exchange
// log; with them the changed divider lands in its three copies of the
// module's FLASH cells, reached over the polling's own serial port, and the
// channel is closed again.
TEST_F(CounterLine, DividerIntoTheFlashCells) {
  auto flash = std::make_shared<testsupport::FlashModule>(module);
  emu.Attach(2, flash);
  WriteCfg("tp9171.cfg", {"$320 1 10994000 4800"});
  Mapping("0", {"FLASHRK2H=1", "[", "Rk2h 1", "FE1_KF=1 KF", "FE2_KF=2 KF", "]"});
  Start();
  const auto logged = [&](const std::string& text) {
    std::lock_guard<std::recursive_mutex> lock(lam->Lock);
    for (const std::string& line : lam->SendToLam.Lines())
      if (line.starts_with(text)) return true;
    return false;
  };
  ASSERT_TRUE(AwaitPackets(WithN, 1));
  lam->ExecSet("CmdDataToSistem FE1_KF=1234,5");
  ASSERT_TRUE(wait.Until([&] { return logged("Настройки FLASH не заданы: cfg\\tpFlash.cfg"); }));
  EXPECT_EQ(flash->Writes(), 0);

  WriteCfg(flash::kSettingsFile, {"TextMasks=1 2 3", "DividerMasks=$C3 $96 $69", "PassportCode=1234-567",
                                  "SerialCode=12.34.56"});
  ::chmod(env.path(std::string("cfg/") + flash::kSettingsFile).c_str(), 0600);
  lam->ExecSet("CmdDataToSistem FE2_KF=20");
  // A cell whose reply came later than the line's byte timeout (a starved
  // emulator thread) stops the write there, and the exchange log says which.
  ASSERT_TRUE(wait.Until([&] { return flash->Writes() == 12 && lam->DividerPending == 0; }))
      << flash->Writes() << " cells written; exchange log:\n"
      << [&] {
           std::lock_guard<std::recursive_mutex> lock(lam->Lock);
           return lam->SendToLam.Text();
         }();
  const uint8_t masks[] = {0xC3, 0x96, 0x69};
  for (int copy = 0; copy < 3; ++copy) {
    std::string bytes = flash->Cells(flash::DividerCell(2, copy), 4);
    for (char& b : bytes) b = static_cast<char>(b ^ masks[copy]);
    EXPECT_EQ(bytes, std::string("\x00\x0A\x00\x00", 4)) << "the half of 20, copy " << copy;
    EXPECT_EQ(flash->Cells(flash::DividerCell(1, copy), 4), std::string(4, '\xFF')) << "divider 1 did not change";
  }
  EXPECT_FALSE(lam->ServiceOpen());
  EXPECT_FALSE(lam->Pauze());
  EXPECT_EQ(env.read("cfg/tpRk2h.cfg"), "Rk2h 1 1 23 2 7374.7253 1 1 0 0 1234.5 20\r\n");
  const size_t before = packets.size();
  EXPECT_TRUE(AwaitPackets(WithN, static_cast<size_t>(std::count_if(packets.begin(), packets.end(), WithN)) + 1))
      << "the line runs on";
  EXPECT_GT(packets.size(), before);
  EXPECT_FALSE(lam->WorkerParked()) << "left its park once scheduled after the resume";
}
