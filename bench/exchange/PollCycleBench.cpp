// One poll cycle over analog models, all modules answering the application,
// against the module emulator on a pseudo-terminal. Answering at once, the
// time is the cycle's own cost (the engine, the drivers, the link and the
// terminal), set beside the bare round trips of the same frames; holding
// every reply for the wire time of the line's rate from the request's
// arrival, it is set beside the wire time of all its frames, the physical
// limit of the line, and beside the bare round trips of the same frames held
// the same way (what the terminal and the emulator cost at that rate), at 1
// to 224 modules and 4800 to 115200 baud.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/LineCycle.h"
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
  // `count` modules shared out among the models in turn, on a line at `baud`.
  explicit TBenchLine(int count = kModulesPerModel * static_cast<int>(std::size(kModels)), int baud = 4800) {
    ::setenv("QEN_COM1", emu.Device().c_str(), 1);
    env.write("cfg/tpCom.cfg", "1 " + std::to_string(baud) + "\r\n");
    const int models = static_cast<int>(std::size(kModels));
    for (int m = 0; m < models; ++m) {
      const TModelLine& model = kModels[m];
      std::string text;
      for (int a = 0; a < 3; ++a) {
        auto module = testsupport::AnalogModule::Make(model.code);
        module->SetCounts({0x400000, 0x200000, 0x100000, 0x80000, 0x40000, 0x20000});
        emu.Attach(model.firstAddress + a, module);
        modules.emplace_back(model.firstAddress + a, module);
      }
      for (int n = 1; n <= (count + models - 1 - m) / models; ++n)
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
  TAttachedModules modules;
  TcPrbr prbr;
  int64_t lines = 0;
};

void Cycle() { prbr32::PollCycle(); }

void Report(benchmark::State& state, TBenchLine& line, const TLineTraffic& traffic) {
  const double cycles = static_cast<double>(traffic.cycles);
  state.counters["modules"] = static_cast<double>(std::size(kModels) * kModulesPerModel);
  state.counters["lines/cycle"] = static_cast<double>(line.lines) / cycles;
  state.counters["bytes/cycle"] = static_cast<double>(traffic.bytes) / cycles;
}

void BM_PollCycleAtOnce(benchmark::State& state) {
  TBenchLine line;
  Report(state, line, RunAtOnce(state, line.emu, line.modules, Cycle, [&] { line.lines = 0; }));
}
BENCHMARK(BM_PollCycleAtOnce)->Unit(benchmark::kMillisecond)->UseManualTime();

// The engine's and the drivers' own share: every module offline after the
// opening, so the cycle walks and tests them all and reports "Err 4" lines
// without a frame on the line; beside the same lines handed one at a time
// to a handler that copies each into one buffer.
void BM_PollCycleNoExchange(benchmark::State& state) {
  TBenchLine line;
  for (const prbr32::TModelEntry& model : prbr32::ModelTable())
    if (model.Unit != nullptr)
      for (int32_t i = 1; i <= model.Unit->GetCount(); ++i) model.Unit->Module(i).Open(false);
  std::vector<std::string> lines;
  line.prbr.OnGet = [&](QObject*) { lines.push_back(line.prbr.sGet()); };
  Cycle();
  line.prbr.OnGet = [&](QObject*) { ++line.lines; };
  std::string out;
  for (const std::string& text : lines) out += text;
  size_t at = 0;
  const std::function<void(const std::string&)> take = [&](const std::string& text) {
    at += text.copy(out.data() + at, text.size());
  };
  RunAgainstFloor(
      state, Cycle,
      [&] {
        at = 0;
        for (const std::string& text : lines) take(text);
        benchmark::DoNotOptimize(out.data());
      },
      1);
  Report(state, line, {0, state.iterations()});
}
BENCHMARK(BM_PollCycleNoExchange)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The cycle on a line at its rate, beside the wire time of its bytes and
// the bare round trips of its frames.
void BM_PollCycle(benchmark::State& state) {
  const int modules = static_cast<int>(state.range(0)), baud = static_cast<int>(state.range(1));
  TBenchLine line(modules, baud);
  const TLineTraffic traffic = RunAtLineRate(state, line.emu, baud, Cycle, &line.modules, [&] { line.lines = 0; });
  Report(state, line, traffic);
  state.counters["modules"] = modules;
  state.SetLabel(std::to_string(modules) + " modules, " + std::to_string(baud) + " baud, " +
                 std::to_string(traffic.cycles) + " cycles");
}

// A cycle of 224 modules at 4800 baud takes seconds: it runs once, the
// others a few times; the shorter cycles of the faster lines in more rounds,
// whose ratios scatter more.
int PollCycleRounds(int modules, int baud) {
  if (baud == 4800) return modules == 224 ? 1 : 3;
  if (modules == 224) return 3;
  return baud == 115200 ? 20 : 10;
}

const bool kPollCyclesRegistered = [] {
  for (const int baud : {4800, 19200, 115200})
    for (const int modules : {1, 8, 32, 224})
      benchmark::RegisterBenchmark("BM_PollCycle", BM_PollCycle)
          ->Args({modules, baud})
          ->Iterations(PollCycleRounds(modules, baud))
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime();
  return true;
}();

}  // namespace
