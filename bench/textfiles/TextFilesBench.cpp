// The report texts at their largest (13 lines, the default ring sizes, every
// slot filled): the read commands that build every ring anew, the mimic block
// of every cycle, and a cycle that closes an hour and so writes the report
// rings, the summary report, the archive and a database line. Files go to a
// temporary folder of their own.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/support/Floor.h"
#include "bench/support/FullStation.h"
#include "bench/support/ReadCommand.h"
#include "engine/QenCalcA.h"

namespace {

void Read(benchmark::State& state, const char* command) {
  TQenCalcA engine;
  FillRings(engine);
  TimeReadCommand(state, engine, command);
}

// The values of a text written bare: std::to_chars' shortest digits and a
// line end each, into one reserved buffer.
double BareValues(const TQenCalcA& e, std::size_t bytes) {
  std::string out;
  out.reserve(bytes);
  char digits[32];
  for (int line = 0; line <= e.GetCntTpr(); ++line)
    for (int range = 0; range < qen::kRangeCount; ++range)
      for (const TRepSlot& slot : e.D.Ring(range))
        for (const double v : slot.Line[line].Value) {
          out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
          out += "\r\n";
        }
  return static_cast<double>(out.size());
}

}  // namespace

// The first "GetAllData" of this process (registered first, so that it runs
// first) against the next calls: nothing is set up lazily on the first call.
static void BM_GetAllDataFirstCall(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<TQenCalcA>();
    FillStation(*engine, qen::kMaxRingSlots);
    state.ResumeTiming();
    benchmark::DoNotOptimize(engine->GetStrData("GetAllData").size());
    state.PauseTiming();
    const double warm = SecondsPerCall(3, [&] { benchmark::DoNotOptimize(engine->GetStrData("GetAllData").size()); });
    state.counters["floor"] = warm;
    engine.reset();
    state.ResumeTiming();
  }
  state.SetLabel("first call vs warm call");
}
BENCHMARK(BM_GetAllDataFirstCall)->Unit(benchmark::kMillisecond)->Iterations(1);

// "GetAllData" of 13 lines as the rings grow from one slot each to the most
// the engine keeps, beside the same ring values written bare.
static void BM_GetAllDataBySlots(benchmark::State& state) {
  TQenCalcA engine;
  FillStation(engine, static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string reply = engine.GetStrData("GetAllData");
    bytes = reply.size();
    benchmark::DoNotOptimize(reply.data());
  }
  const double floor = SecondsPerCall(state.iterations(), [&] { benchmark::DoNotOptimize(BareValues(engine, bytes)); });
  ReportFloor(state, floor, std::to_string(RingSlots(static_cast<int>(state.range(0)))) + " slots, " +
                                std::to_string(bytes / 1024) + " kB");
}
BENCHMARK(BM_GetAllDataBySlots)->Arg(1)->Arg(8)->Arg(32)->Arg(qen::kMaxRingSlots)->Unit(benchmark::kMillisecond);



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
  FillRings(engine);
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
