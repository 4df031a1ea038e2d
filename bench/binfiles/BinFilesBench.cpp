// Files the engine writes in every cycle (the print records; the window has
// the open records written too), flushed to disk, and the password check
// that the password panel runs on every keystroke, over ten filled slots.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/FileNames.h"
#include "engine/QenCalcA.h"

namespace {

TQenCalcA& Engine() {
  static TQenCalcA engine;
  return engine;
}

void BM_SaveOtchetFile(benchmark::State& state) {
  TQenCalcA& e = Engine();
  for (auto _ : state) e.SaveOtchet(qen::kQenOtchetBin);
}
BENCHMARK(BM_SaveOtchetFile)->Unit(benchmark::kMillisecond);

void BM_SaveTekRepD13Lines(benchmark::State& state) {
  TQenCalcA& e = Engine();
  for (auto _ : state) e.SaveTekRepD(qen::kQenTekRepDBin);
}
BENCHMARK(BM_SaveTekRepD13Lines)->Unit(benchmark::kMillisecond);

void BM_GetCheckParolTenSlotsNoMatch(benchmark::State& state) {
  TQenCalcA& e = Engine();
  for (int slot = 0; slot < TParolTable::kSlots; ++slot) e.SetChangeParol(slot, "level" + std::to_string(slot));
  for (auto _ : state) benchmark::DoNotOptimize(e.GetCheckParol("wrong"));
}
BENCHMARK(BM_GetCheckParolTenSlotsNoMatch)->Unit(benchmark::kMillisecond);

}  // namespace
