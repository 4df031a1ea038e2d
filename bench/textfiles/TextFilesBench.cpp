// The report texts at their largest (13 lines, the default ring sizes, every
// slot filled): the read commands that build every ring anew, the mimic block
// of every cycle, and a cycle that closes an hour and so writes the report
// rings, the summary report, the archive and a database line. Files go to a
// temporary folder of their own. The texts beside the digits of their
// numbers written bare, the files beside the same bytes written plainly.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/support/Floor.h"
#include "bench/support/FullStation.h"
#include "bench/support/PlainFiles.h"
#include "bench/support/ReadCommand.h"
#include "engine/QenCalcA.h"

namespace {

void Read(benchmark::State& state, const char* command) {
  TQenCalcA engine;
  FillRings(engine);
  TimeReadCommand(state, engine, command);
}

}  // namespace

// The first "GetAllData" of a new engine (in the first round the first of
// this process too: registered first, it runs first) against the next call,
// its floor: nothing is set up lazily on the first call.
static void BM_GetAllDataFirstCall(benchmark::State& state) {
  TFloorRatios ratios;
  for (auto _ : state) {
    auto engine = std::make_unique<TQenCalcA>();
    FillStation(*engine, qen::kMaxRingSlots);
    const auto call = [&] { benchmark::DoNotOptimize(engine->GetStrData("GetAllData").size()); };
    const double first = SecondsPerCall(1, call);
    state.SetIterationTime(first);
    ratios.Add(first, SecondsPerCall(1, call));
  }
  ratios.Report(state);
  state.SetLabel("first call vs a warm call");
}
BENCHMARK(BM_GetAllDataFirstCall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// "GetAllData" of 13 lines as the rings grow from one slot each to the most
// the engine keeps.
static void BM_GetAllDataBySlots(benchmark::State& state) {
  TQenCalcA engine;
  FillStation(engine, static_cast<int>(state.range(0)));
  TimeReadCommand(state, engine, "GetAllData", std::to_string(RingSlots(static_cast<int>(state.range(0)))) + " slots");
}
BENCHMARK(BM_GetAllDataBySlots)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Arg(qen::kMaxRingSlots)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

static void BM_GetRepData(benchmark::State& state) { Read(state, "GetRepData"); }
BENCHMARK(BM_GetRepData)->Unit(benchmark::kMillisecond)->UseManualTime();

static void BM_GetAllData(benchmark::State& state) { Read(state, "GetAllData"); }
BENCHMARK(BM_GetAllData)->Unit(benchmark::kMillisecond)->UseManualTime();

static void BM_GetNewStrMgnDataQen(benchmark::State& state) { Read(state, "GetNewStrMgnDataQen"); }
BENCHMARK(BM_GetNewStrMgnDataQen)->Unit(benchmark::kMicrosecond)->UseManualTime();

// One cycle an hour apart, so that every cycle closes an hour (and every
// second one a report cycle): the cycle with all its hour-close writes;
// beside the changes one such cycle made to the files written plainly.
static void BM_HourCloseCycle(benchmark::State& state) {
  TDateTime now = platform::EncodeDateTime(2026, 1, 15, 10, 0, 3);
  TQenCalcA engine(nullptr, [&now] { return now; });
  FillRings(engine);
  engine.D.CstSum.Item[TCstSum::kArhSut] = 1;
  engine.D.CstSum.Item[TCstSum::kTrendFile] = 1;
  engine.D.ListPathFile[2] = "c:\\Fel\\Qen\\Db\\";
  const auto cycle = [&] {
    now += 1.0 / 24;
    engine.SetStrOutData("");
    QCoreApplication::sendPostedEvents(&engine);
  };
  cycle();
  TFileChanges changes(std::getenv("QEN_ROOT"));
  cycle();
  changes.Take();
  RunAgainstFloor(state, cycle, [&] { changes.Replay(); }, 1);
  state.SetLabel(std::to_string(changes.Count()) + " files written");
}
BENCHMARK(BM_HourCloseCycle)->Unit(benchmark::kMillisecond)->UseManualTime();
