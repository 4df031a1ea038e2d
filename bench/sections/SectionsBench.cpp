// Read commands the window and the sibling programs send every cycle, and
// the largest constants section, with 13 lines configured.
#include <benchmark/benchmark.h>

#include "bench/support/ReadCommand.h"
#include "engine/QenCalcA.h"

namespace {

// Each benchmark builds a fresh engine, fills it, and hands one read command to TimeReadCommand to
// be timed.
void Run(benchmark::State& state, const char* command) {
  TQenCalcA engine;
  for (int line = 0; line < qen::kMaxTpr; ++line)
    for (int item = 0; item < 15; ++item) engine.SetMgnDataTpr(line, item, 1000.0 / (item + 3) + line);
  TimeReadCommand(state, engine, command);
}

}  // namespace

static void BM_GetDataForSlich(benchmark::State& state) { Run(state, "GetDataForSlich 0"); }
BENCHMARK(BM_GetDataForSlich)->UseManualTime();

static void BM_GetMgnDataTpr(benchmark::State& state) { Run(state, "GetMgnDataTpr"); }
BENCHMARK(BM_GetMgnDataTpr)->UseManualTime();

// The command name is written in lower case here and takes two numeric arguments.
static void BM_GetMgnDataTprValue(benchmark::State& state) { Run(state, "getmgndatatpr 12 8"); }
BENCHMARK(BM_GetMgnDataTprValue)->UseManualTime();

static void BM_GetAllCstData(benchmark::State& state) { Run(state, "GetAllCstData"); }
BENCHMARK(BM_GetAllCstData)->UseManualTime();

static void BM_GetPointTpr(benchmark::State& state) { Run(state, "GetPointTpr"); }
BENCHMARK(BM_GetPointTpr)->UseManualTime();
