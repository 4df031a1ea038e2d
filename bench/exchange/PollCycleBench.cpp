// One poll cycle over every model that has its driver unit, 224 modules
// each, all answering the application, against the module emulator on a
// pseudo-terminal. Answering at once, the time is the cycle's own cost (the
// engine, the drivers, the link and the terminal); holding every reply for
// the wire time of 4800 baud, it is compared with the sum of the wire times
// of its frames, the physical limit of the line.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "exchange/cPrbr.h"
#include "exchange/prbr32.h"
#include "modules/drivers/ModelUnit.h"
#include "modules/link/tp9171.h"
#include "platform/Codec.h"
#include "tests/support/AnalogModule.h"
#include "tests/support/ModuleEmulator.h"
#include "tests/support/TestEnv.h"

namespace {

constexpr int kModulesPerModel = 224;
constexpr int kBaud = 4800;

// Each model's modules share three addresses of the one line.
struct TModelLine {
  const char* code;
  int firstAddress;
  const char* columns;
};
constexpr TModelLine kModels[] = {
    {"Rp6a", 1, "2500"},
    {"Rp8a", 4, "2500 62.5 62.5 62.5"},
    {"Rp8j", 7, "62.5 62.5 62.5 62.5 62.5 62.5 0 0 0 0 0 0"},
    {"Rp8h", 10, "99.854 99.854"},
};

class TBenchLine {
 public:
  TBenchLine() {
    ::setenv("QEN_COM1", emu.Device().c_str(), 1);
    env.write("cfg/tpCom.cfg", "1 4800\r\n");
    for (const TModelLine& model : kModels) {
      std::string text;
      for (int a = 0; a < 3; ++a) {
        auto module = testsupport::AnalogModule::Make(model.code);
        module->SetCounts({0x400000, 0x200000, 0x100000, 0x80000, 0x40000, 0x20000});
        emu.Attach(model.firstAddress + a, module);
      }
      for (int n = 1; n <= kModulesPerModel; ++n)
        text += std::string(model.code) + " " + std::to_string(n) + " 1 23 " +
                std::to_string(model.firstAddress + n % 3) + " " + model.columns + "\r\n";
      env.write(std::string("cfg/tp") + model.code + ".cfg", text);
    }
    prbr.SetPathCfg("cfg");
    prbr.OnGet = [this](QObject*) { ++lines; };
    prbr32::OpenAll();
  }
  ~TBenchLine() { prbr32::CloseAll(); }

  testsupport::TestEnv env;
  testsupport::ModuleEmulator emu;
  TcPrbr prbr;
  int64_t lines = 0;
};

void Report(benchmark::State& state, TBenchLine& line, size_t bytes) {
  const double cycles = static_cast<double>(state.iterations());
  state.counters["modules"] = static_cast<double>(std::size(kModels) * kModulesPerModel);
  state.counters["lines/cycle"] = static_cast<double>(line.lines) / cycles;
  state.counters["bytes/cycle"] = static_cast<double>(bytes) / cycles;
}

void BM_PollCycleAtOnce(benchmark::State& state) {
  TBenchLine line;
  const size_t before = line.emu.Received().size() + line.emu.SentBytes();
  for (auto _ : state) prbr32::PollCycle();
  Report(state, line, line.emu.Received().size() + line.emu.SentBytes() - before);
}
BENCHMARK(BM_PollCycleAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

// The engine's and the drivers' own share: every module offline after the
// opening, so the cycle walks and tests them all and reports "Err 4" lines
// without a frame on the line.
void BM_PollCycleNoExchange(benchmark::State& state) {
  TBenchLine line;
  for (const prbr32::TModelEntry& model : prbr32::ModelTable())
    if (model.Unit != nullptr)
      for (int32_t i = 1; i <= model.Unit->GetCount(); ++i) model.Unit->Module(i).Open(false);
  for (auto _ : state) prbr32::PollCycle();
  Report(state, line, 0);
}
BENCHMARK(BM_PollCycleNoExchange)->Unit(benchmark::kMicrosecond);

void BM_PollCycleAt4800Baud(benchmark::State& state) {
  TBenchLine line;
  line.emu.SetLineRate(kBaud);
  const size_t before = line.emu.Received().size() + line.emu.SentBytes();
  for (auto _ : state) prbr32::PollCycle();
  const size_t bytes = line.emu.Received().size() + line.emu.SentBytes() - before;
  Report(state, line, bytes);
  const double limit = static_cast<double>(bytes) * 10 / kBaud / static_cast<double>(state.iterations());
  state.counters["wire_limit_s"] = limit;
}
BENCHMARK(BM_PollCycleAt4800Baud)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
