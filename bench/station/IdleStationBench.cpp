// An idle station: the Qen program with its module line open and no modules,
// its window up on the offscreen platform, left alone. Beside it, its floor:
// the minimal Qt window program of bench/support idling on the same bus.
// Each round watches both over the same second: the CPU time of all their
// threads (from /proc schedstat, in nanoseconds) and the wake-ups of their
// busiest thread (its voluntary and involuntary context switches), given as
// the time between two of them, so that a higher figure is a quieter thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "bench/support/AutomationRig.h"
#include "bench/support/Floor.h"

namespace {

using testsupport::ChildProcess;

constexpr auto kWindow = std::chrono::seconds(1);
// A program's start writes its files and lays out its window: past this it idles.
constexpr auto kSettle = std::chrono::seconds(3);

// What the threads of a process have used so far, by thread id.
struct TThreadUse {
  double cpuSeconds = 0;
  long long switches = 0;
};
using TProcessUse = std::map<std::string, TThreadUse>;

TProcessUse ProcessUse(pid_t pid) {
  TProcessUse use;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
    TThreadUse& thread = use[task.path().filename().string()];
    std::ifstream schedstat(task.path() / "schedstat");
    long long ns = 0;
    if (schedstat >> ns) thread.cpuSeconds = static_cast<double>(ns) * 1e-9;
    std::ifstream status(task.path() / "status");
    for (std::string key; status >> key;) {
      long long n = 0;
      if ((key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") && status >> n)
        thread.switches += n;
    }
  }
  return use;
}

// CPU seconds a second of all threads, and the busiest thread's seconds
// between two wake-ups, from `before` to `after` over `seconds`.
struct TIdleFigures {
  double cpu = 0;
  double wakeInterval = 0;
};

TIdleFigures Figures(const TProcessUse& before, const TProcessUse& after, double seconds) {
  double cpu = 0;
  long long busiest = 0;
  for (const auto& [tid, now] : after) {
    const auto then = before.find(tid);
    if (then == before.end()) continue;
    cpu += now.cpuSeconds - then->second.cpuSeconds;
    busiest = std::max(busiest, now.switches - then->second.switches);
  }
  return {cpu / seconds, seconds / static_cast<double>(std::max(busiest, 1LL))};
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
    const TProcessUse qenBefore = ProcessUse(qen_->Pid()), floorBefore = ProcessUse(floor_->Pid());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kWindow);
    const TProcessUse qenAfter = ProcessUse(qen_->Pid()), floorAfter = ProcessUse(floor_->Pid());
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
  for (auto _ : state) {
    const auto [qen, floor] = Pair().Watch();
    state.SetIterationTime(qen.*figure);
    ratios.Add(qen.*figure, floor.*figure);
  }
  ratios.Report(state);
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
