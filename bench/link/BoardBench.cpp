// One module frame exchange (a read command and its 9-byte reply, as an
// analog module is polled) over each medium, with the module emulator on the
// far side: a serial port (a pseudo-terminal), and a simulated link board of
// each generation. Per frame: the time, the bytes on the line and, on a
// board, the port accesses per byte, handshakes and waiting included.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "modules/link/tp9171.h"
#include "tests/support/AnalogModule.h"
#include "tests/support/BoardSimulator.h"
#include "tests/support/ModuleEmulator.h"
#include "tests/support/TestEnv.h"

namespace {

using testsupport::BoardGeneration;

constexpr int kAddress = 2;
constexpr int kCmdRead = 2;
constexpr int kChannel = 2;

std::shared_ptr<testsupport::AnalogModule> Rp8a() {
  auto module = testsupport::AnalogModule::Make("Rp8a");
  module->SetCounts({0x400000, 0x200000, 0x100000});
  return module;
}

void Exchange(benchmark::State& state, Ttp9171& link, testsupport::ModuleEmulator& emu) {
  const size_t before = emu.Received().size() + emu.SentBytes();
  for (auto _ : state) {
    link.SendCmd(kChannel, 0, kAddress, kCmdRead);
    if (link.RecvFrame(kChannel) != 0) state.SkipWithError("no reply");
  }
  const size_t bytes = emu.Received().size() + emu.SentBytes() - before;
  state.counters["bytes/frame"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

void BM_FrameOverSerialPort(benchmark::State& state) {
  testsupport::TestEnv env;
  testsupport::ModuleEmulator emu;
  emu.Attach(kAddress, Rp8a());
  ::setenv("QEN_COM1", emu.Device().c_str(), 1);
  Ttp9171 link;
  link.SetLinkKind(0);
  link.Open(true);
  if (!link.IsOpen()) return state.SkipWithError("COM1 did not open");
  Exchange(state, link, emu);
}

void BM_FrameOverBoard(benchmark::State& state) {
  const auto generation = static_cast<BoardGeneration>(state.range(0));
  testsupport::TestEnv env;
  auto sim = std::make_shared<testsupport::BoardSimulator>();
  auto ports = std::make_shared<testsupport::RecordingPorts>(sim, false);
  testsupport::SimulatedBoard& board = sim->AddBoard(0x300, generation);
  testsupport::ModuleEmulator emu(board.Channel(kChannel - 1).DeviceEnd());
  emu.Attach(kAddress, Rp8a());
  tp9171::SetPortAccess(ports);
  tp9171::ChannelUsed[4 + kChannel - 1] = true;
  Ttp9171 link;
  link.SetChannel(kChannel);
  link.Open(true);
  if (!link.IsOpen()) return state.SkipWithError("the board did not open");
  const uint64_t accesses = ports->Ins() + ports->Outs();
  const size_t before = emu.Received().size() + emu.SentBytes();
  Exchange(state, link, emu);
  const size_t bytes = emu.Received().size() + emu.SentBytes() - before;
  state.counters["port accesses/byte"] =
      static_cast<double>(ports->Ins() + ports->Outs() - accesses) / static_cast<double>(bytes);
  state.SetLabel(generation == BoardGeneration::Older ? "older board" : "newer board");
  tp9171::SetPortAccess(nullptr);
  tp9171::ChannelUsed.fill(false);
}

}  // namespace

BENCHMARK(BM_FrameOverSerialPort)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FrameOverBoard)
    ->Arg(static_cast<int>(BoardGeneration::Older))
    ->Arg(static_cast<int>(BoardGeneration::Newer))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
