// The report texts at their largest (13 lines, the default ring sizes, every
// slot filled): the read commands that build every ring anew, the mimic block
// of every cycle, and a cycle that closes an hour and so writes the report
// rings, the summary report, the archive and a database line. Files go to a
// temporary folder of their own.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdlib>

#include "bench/support/ReadCommand.h"
#include "engine/QenCalcA.h"

namespace {


// Every slot of every ring and every print record holds values.
void Fill(TQenCalcA& e) {
  for (int range = 0; range < qen::kRangeCount; ++range) {
    int k = 0;
    for (TRepSlot& slot : e.D.Ring(range)) {
      slot.Time = platform::EncodeDateTime(2026, 1, 15, 10, 0, 3) - ++k / 24.0;
      for (int line = 0; line <= qen::kMaxTpr; ++line)
        for (int v = 0; v < TRepData::kCount; ++v) slot.Line[line].Value[v] = 1000.0 / (v + 3) + line + k;
    }
  }
  for (TPrtOtch& rec : e.D.PrtOtch)
    for (int v = 0; v < TPrtOtch::kCount; ++v) rec.Value[v] = 46000 + v / 7.0;
}

void Read(benchmark::State& state, const char* command) {
  TQenCalcA engine;
  Fill(engine);
  TimeReadCommand(state, engine, command);
}

}  // namespace

static void BM_GetRepData(benchmark::State& state) { Read(state, "GetRepData"); }
BENCHMARK(BM_GetRepData)->Unit(benchmark::kMillisecond);

static void BM_GetAllData(benchmark::State& state) { Read(state, "GetAllData"); }
BENCHMARK(BM_GetAllData)->Unit(benchmark::kMillisecond);

static void BM_GetNewStrMgnDataQen(benchmark::State& state) { Read(state, "GetNewStrMgnDataQen"); }
BENCHMARK(BM_GetNewStrMgnDataQen)->Unit(benchmark::kMicrosecond);

// One cycle an hour apart, so that every cycle closes an hour (and every
// second one a report cycle): the cycle with all its hour-close writes.
static void BM_HourCloseCycle(benchmark::State& state) {
  TDateTime now = platform::EncodeDateTime(2026, 1, 15, 10, 0, 3);
  TQenCalcA engine(nullptr, [&now] { return now; });
  Fill(engine);
  engine.D.CstSum.Item[TCstSum::kArhSut] = 1;
  engine.D.CstSum.Item[TCstSum::kTrendFile] = 1;
  engine.D.ListPathFile[2] = "c:\\Fel\\Qen\\Db\\";
  for (auto _ : state) {
    now += 1.0 / 24;
    engine.SetStrOutData("");
    QCoreApplication::sendPostedEvents(&engine);
  }
}
BENCHMARK(BM_HourCloseCycle)->Unit(benchmark::kMillisecond);
