// An idle station: the Qen program with its module line open and no modules,
// its window up on the offscreen platform, left alone. Beside it, its floor:
// the minimal Qt window program of bench/support idling on the same bus.
// Each round watches both over the same second: the CPU time of all their
// threads and the wake-ups of their busiest thread (tests/support/ThreadUse.h),
// given as the time between two of them, so that a higher figure is a
// quieter thread.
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

// CPU seconds a second of all threads, and the busiest thread's seconds
// between two wake-ups.
struct TIdleFigures {
  double cpu = 0;
  double wakeInterval = 0;
};

TIdleFigures Figures(const testsupport::TProcessUse& before, const testsupport::TProcessUse& after,
                     double seconds) {
  const testsupport::TUseBetween use = testsupport::UseBetween(before, after);
  return {use.cpuSeconds / seconds, seconds / static_cast<double>(std::max(use.mostWakeUps, 1LL))};
}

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
  std::pair<TIdleFigures, TIdleFigures> Watch() {
    using testsupport::ProcessUse;
    const auto qenBefore = ProcessUse(qen_->Pid()), floorBefore = ProcessUse(floor_->Pid());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kWindow);
    const auto qenAfter = ProcessUse(qen_->Pid()), floorAfter = ProcessUse(floor_->Pid());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {Figures(qenBefore, qenAfter, seconds), Figures(floorBefore, floorAfter, seconds)};
  }

 private:
  TAutomationRig rig_;
  std::unique_ptr<ChildProcess> qen_, floor_;
};

TIdlePair& Pair() {
  static TIdlePair pair;
  return pair;
}

void Run(benchmark::State& state, double TIdleFigures::*figure, const char* label) {
  if (!Pair().Up()) {
    state.SkipWithError("a program did not start");
    return;
  }
  TFloorRatios ratios;
  std::vector<double> works, floors;
  for (auto _ : state) {
    const auto [qen, floor] = Pair().Watch();
    state.SetIterationTime(qen.*figure);
    ratios.Add(qen.*figure, floor.*figure);
    works.push_back(qen.*figure);
    floors.push_back(floor.*figure);
  }
  ratios.Report(state);
  // A floor that used no CPU at all gives no ratio; both medians still show.
  state.counters["median"] = TFloorRatios::Percentile(works, 50);
  state.counters["floor"] = TFloorRatios::Percentile(floors, 50);
  state.SetLabel(label);
}

void BM_IdleStationCpu(benchmark::State& state) {
  Run(state, &TIdleFigures::cpu, "CPU a second, all threads");
}
BENCHMARK(BM_IdleStationCpu)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_IdleStationWakeUps(benchmark::State& state) {
  Run(state, &TIdleFigures::wakeInterval, "busiest thread, time between wake-ups");
}
BENCHMARK(BM_IdleStationWakeUps)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
