// Files the engine writes in every cycle (the print records; the window has
// the open records written too), flushed to disk, and the password check
// that the password panel runs on every keystroke, over ten filled slots.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <filesystem>
#include <string>

#include "engine/FileNames.h"
#include "engine/QenCalcA.h"

namespace {

// The engine's one-second timer wants an application object; the files go
// to a folder of their own, removed at the end.
struct TBenchEnv {
  TBenchEnv() {
    char tmpl[] = "/tmp/qen-bench-XXXXXX";
    Dir = ::mkdtemp(tmpl);
    ::setenv("QEN_ROOT", Dir.c_str(), 1);
  }
  ~TBenchEnv() { std::filesystem::remove_all(Dir); }
  int Argc = 1;
  char Name[15] = "bench_binfiles";
  char* Argv[2] = {Name, nullptr};
  QCoreApplication App{Argc, Argv};
  std::string Dir;
};

TQenCalcA& Engine() {
  static TBenchEnv env;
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
