// The turbine meters of a station at its maximum of 13 lines: seven Rk2h
// modules (13 of their 14 channels mapped) on one line of the module
// emulator, all answering the application.
//
// A poll cycle reads each module's inputs, both counters and the ЭМС
// counters, and both memory blocks (six exchanges). Answering at once, the
// time is the cycle's own cost, set beside the bare round trips of the same
// frames; holding every reply for the wire time at a line rate (4800 and
// 19200 baud), it is set beside the wire time of its frames, the line's
// physical limit. The mapping of such a cycle's answers to the N, T and F of
// the 13 channels is measured on its own, beside reading and writing its
// numbers bare.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/LineCycle.h"
#include "bench/support/TextDigits.h"
#include "exchange/FelLam.h"
#include "exchange/cPrbr.h"
#include "exchange/prbr32.h"
#include "modules/drivers/ModelUnit.h"
#include "platform/Codec.h"
#include "tests/support/CounterModule.h"
#include "tests/support/ModuleEmulator.h"
#include "tests/support/TestEnv.h"

// One mapping pass over given answer lines, as after a data cycle.
struct TFelLamProbe {
  static void Map(TFelLam& lam, const std::vector<std::string>& lines) {
    std::lock_guard<std::recursive_mutex> lock(lam.Lock);
    lam.LastCycleLines.Clear();
    for (const std::string& line : lines) lam.LastCycleLines.Add(line);
    lam.MapAnswers();
  }
};

namespace {

constexpr int kModules = 7;
constexpr int kChannels = 13;

class TBenchLine {
 public:
  TBenchLine() {
    ::setenv("QEN_COM1", emu.Device().c_str(), 1);
    env.write("cfg/tpCom.cfg", "1 4800\r\n");
    std::string cfg;
    for (int n = 1; n <= kModules; ++n) {
      auto module = testsupport::CounterModule::Make("Rk2h");
      module->SetCounts(1, 0, 0, 50, 368738);
      module->SetCounts(2, 0, 0, 60, 368738);
      module->SetMemory(1, "0123456789ABCDEF");
      module->SetMemory(2, "0123456789ABCDEF");
      emu.Attach(n, module);
      modules.emplace_back(n, module);
      cfg += "Rk2h " + std::to_string(n) + " 1 23 " + std::to_string(n) + " 7374.7253 1 1 0 0 2.0000 2.0000\r\n";
    }
    env.write("cfg/tpRk2h.cfg", cfg);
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
  state.counters["channels"] = kChannels;
  state.counters["lines/cycle"] = static_cast<double>(line.lines) / cycles;
  state.counters["bytes/cycle"] = static_cast<double>(traffic.bytes) / cycles;
}

void BM_CounterCycleAtOnce(benchmark::State& state) {
  TBenchLine line;
  Report(state, line, RunAtOnce(state, line.emu, line.modules, Cycle, [&] { line.lines = 0; }));
}
BENCHMARK(BM_CounterCycleAtOnce)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_CounterCycleAtLineRate(benchmark::State& state) {
  const auto baud = static_cast<int>(state.range(0));
  TBenchLine line;
  Report(state, line, RunAtLineRate(state, line.emu, baud, Cycle, nullptr, [&] { line.lines = 0; }));
  state.SetLabel(std::to_string(baud) + " baud");
}
BENCHMARK(BM_CounterCycleAtLineRate)->Arg(4800)->Arg(19200)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The answers of one cycle to the named values of 13 channels: N, T and F,
// with the counts against the last cycle's; beside every number of the
// answers read with std::from_chars (the counters' hexadecimal words too),
// the digits of the named values written with std::to_chars and the text of
// the named values copied in one piece.
void BM_CounterMapping13Channels(benchmark::State& state) {
  testsupport::TestEnv env;
  std::string cfg = "FLAGRK2A=1\r\n";
  for (int c = 0; c < kChannels; ++c) {
    const std::string line = std::to_string(c + 1), channel = std::to_string(c % 2 + 1);
    cfg += "[\r\nRk2h " + std::to_string(c / 2 + 1) + "\r\n";
    for (const char* kind : {"N", "T", "F"}) cfg += "FE" + line + "_" + kind + "=" + channel + " " + kind + "\r\n";
    cfg += "]\r\n";
  }
  env.write("cfg/tpSistem.cfg", cfg);
  TFelLam lam;
  lam.ExecSet("SetPathCfg cfg");
  std::vector<std::string> answers;
  uint32_t count = 1000;
  const auto answer = [&] {
    answers.clear();
    count += 50;
    for (int n = 1; n <= kModules; ++n) {
      char text[256];
      std::snprintf(text, sizeof text,
                    "Rk2h %d $%08X $%08X    0.54239  $%08X $%08X 0 0   250.0000     0.00000       1    1     0 0  "
                    "300.0000  $00000000  $00000000 0123456789ABCDEF 0123456789ABCDEF",
                    n, count, count * 7374, count + 10, count * 7374);
      answers.emplace_back(text);
    }
  };
  answer();
  TFelLamProbe::Map(lam, answers);
  std::string input;
  for (const std::string& line : answers) input += line + "\r\n";
  std::vector<double> values(input.size());
  std::vector<uint32_t> counters;
  for (size_t at = input.find('$'); at != std::string::npos; at = input.find('$', at + 1)) counters.push_back(0);
  const std::string text = lam.SendToClient.Text();
  std::string copy(text.size(), '\0');
  TTextDigits digits(text);
  RunAgainstFloor(
      state,
      [&] {
        TFelLamProbe::Map(lam, answers);
        benchmark::DoNotOptimize(lam.SendToClient.Count());
      },
      [&] {
        benchmark::DoNotOptimize(ReadNumbers(input, values));
        size_t k = 0;
        for (size_t at = input.find('$'); at != std::string::npos; at = input.find('$', at + 1))
          std::from_chars(input.data() + at + 1, input.data() + input.size(), counters[k++], 16);
        benchmark::DoNotOptimize(counters.data());
        digits.Write();
        text.copy(copy.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
      },
      1, answer);
  state.counters["values"] = kChannels * 3;
}
BENCHMARK(BM_CounterMapping13Channels)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
