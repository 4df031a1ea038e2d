// An idle station: the Qen program with its module line open and no modules,
// its window up on the offscreen platform, left alone. Beside it, its floor:
// the minimal Qt window program of bench/support idling on the same bus.
// Each round watches both over the same second: the CPU time of all their
// threads (tests/support/ThreadUse.h); and the wake-ups of all their threads,
// counted over the whole run, as an idle program wakes a few times a second
// and a second holds too few of them to compare, given as the time between
// two of them, so that a higher figure is a quieter program.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/AutomationRig.h"
#include "bench/support/Floor.h"
#include "tests/support/ThreadUse.h"

namespace {

using testsupport::ChildProcess;

constexpr auto kWindow = std::chrono::seconds(1);
// A program's start writes its files and lays out its window: past this it idles.
constexpr auto kSettle = std::chrono::seconds(3);

// What a program used over a window: CPU seconds and wake-ups of all threads.
struct TIdleUse {
  double cpu = 0;
  long long wakeUps = 0;
};

TIdleUse Use(const testsupport::TProcessUse& before, const testsupport::TProcessUse& after) {
  const testsupport::TUseBetween use = testsupport::UseBetween(before, after);
  return {use.cpuSeconds, use.wakeUps};
}

// One window of both programs, watched together.
struct TIdleRound {
  TIdleUse qen, floor;
  double seconds = 0;
};

// Qen and the floor, started once for both benchmarks and left to settle.
class TIdlePair {
 public:
  TIdlePair() {
    std::filesystem::remove_all(rig_.Env().root() + "/c");
    qen_ = rig_.Start({QEN_PROGRAM_PATH}, QString::fromStdString(platform::kAutoQen.BusName()));
    floor_ = rig_.Start({BENCH_QT_WINDOW_PATH, "bench.IdleWindow"}, QStringLiteral("bench.IdleWindow"));
    std::this_thread::sleep_for(kSettle);
  }
  ~TIdlePair() {
    for (auto* p : {&qen_, &floor_}) {
      if (*p == nullptr) continue;
      (*p)->Kill(SIGTERM);
      (*p)->Wait();
    }
  }
  bool Up() const { return qen_ != nullptr && floor_ != nullptr; }

  // One second of both, watched together.
  TIdleRound Watch() {
    using testsupport::ProcessUse;
    const auto qenBefore = ProcessUse(qen_->Pid()), floorBefore = ProcessUse(floor_->Pid());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kWindow);
    const auto qenAfter = ProcessUse(qen_->Pid()), floorAfter = ProcessUse(floor_->Pid());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {Use(qenBefore, qenAfter), Use(floorBefore, floorAfter), seconds};
  }

 private:
  TAutomationRig rig_;
  std::unique_ptr<ChildProcess> qen_, floor_;
};

TIdlePair& Pair() {
  static TIdlePair pair;
  return pair;
}

bool Up(benchmark::State& state) {
  if (!Pair().Up()) state.SkipWithError("a program did not start");
  return Pair().Up();
}

// CPU seconds a second, a ratio a round.
void BM_IdleStationCpu(benchmark::State& state) {
  if (!Up(state)) return;
  TFloorRatios ratios;
  std::vector<double> works, floors;
  for (auto _ : state) {
    const TIdleRound round = Pair().Watch();
    const double qen = round.qen.cpu / round.seconds, floor = round.floor.cpu / round.seconds;
    state.SetIterationTime(qen);
    ratios.Add(qen, floor);
    works.push_back(qen);
    floors.push_back(floor);
  }
  ratios.Report(state);
  // A floor that used no CPU at all gives no ratio; both medians still show.
  state.counters["median"] = TFloorRatios::Percentile(works, 50);
  state.counters["floor"] = TFloorRatios::Percentile(floors, 50);
  state.SetLabel("CPU a second, all threads");
}
BENCHMARK(BM_IdleStationCpu)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// Seconds between two wake-ups of any thread, over every round together:
// one ratio, of the whole run.
void BM_IdleStationWakeUps(benchmark::State& state) {
  if (!Up(state)) return;
  double seconds = 0;
  long long qenWakeUps = 0, floorWakeUps = 0;
  for (auto _ : state) {
    const TIdleRound round = Pair().Watch();
    seconds += round.seconds;
    qenWakeUps += round.qen.wakeUps;
    floorWakeUps += round.floor.wakeUps;
    state.SetIterationTime(round.seconds / static_cast<double>(std::max(round.qen.wakeUps, 1LL)));
  }
  // No wake-up at all counts as one, over the whole run.
  const auto between = [&](long long wakeUps) { return seconds / static_cast<double>(std::max(wakeUps, 1LL)); };
  TFloorRatios ratios;
  ratios.Add(between(qenWakeUps), between(floorWakeUps));
  ratios.Report(state);
  state.counters["wake-ups"] = static_cast<double>(qenWakeUps);
  state.counters["floor wake-ups"] = static_cast<double>(floorWakeUps);
  state.SetLabel("all threads, time between wake-ups over " + std::to_string(static_cast<int>(seconds)) + " s");
}
BENCHMARK(BM_IdleStationWakeUps)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
