// One module frame exchange (a read command and its 9-byte reply, as an
// analog module is polled) over each medium, with the module emulator on the
// far side: a serial port (a pseudo-terminal), and a simulated link board of
// each generation. Per frame: the time, the bytes on the line and, on a
// board, the port accesses per byte, handshakes and waiting included. Each
// beside the same frame sent and its reply read bare: over a terminal of its
// own, or through the board's ports with no more accesses than its protocol
// needs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "bench/support/LineCycle.h"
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

// The same request frame and its reply through the ports of a simulated
// board: each byte written as the board takes it, each byte of the reply
// fetched as it comes, until the reply's end.
class TPlainBoard {
 public:
  TPlainBoard(platform::PortIo& io, BoardGeneration generation, uint16_t base, int channelIndex)
      : io_(io), newer_(generation == BoardGeneration::Newer), line_(static_cast<uint8_t>(channelIndex & 3)) {
    port_ = static_cast<uint16_t>(newer_ ? base + 2 * channelIndex : base | (channelIndex & 0x0C));
  }

  bool RoundTrip(const std::string& request) {
    // The older board runs a command only when it differs from the last.
    last_ = static_cast<uint8_t>(io_.PortIn(port_) >> 4);
    for (const char c : request) Put(static_cast<uint8_t>(c));
    for (int b = Get(); b >= 0; b = Get())
      if (b == '\n') return true;
    return false;
  }

 private:
  static constexpr auto kByteWait = std::chrono::milliseconds(300);

  uint8_t Next(uint8_t command, uint8_t alternate) {
    last_ = last_ == command ? alternate : command;
    return last_;
  }

  void Put(uint8_t b) {
    if (newer_) {
      Await([&] { return (io_.PortIn(port_) & 0x40) == 0; });
      io_.PortOut(port_, b);
      return;
    }
    io_.PortOut(port_ + 3, static_cast<uint8_t>(b >> 4));
    io_.PortOut(port_ + 2, b);
    io_.PortOut(port_ + 1, line_);
    io_.PortOut(port_, Next(6, 4));
  }

  int Get() {
    int b = -1;
    const bool got = Await([&] {
      if (newer_) {
        if ((io_.PortIn(port_) & 0x80) != 0) return false;
        b = io_.PortIn(port_ + 1);
        return true;
      }
      io_.PortOut(port_ + 1, line_);
      io_.PortOut(port_, Next(7, 5));
      if ((io_.PortIn(port_ + 1) >> 4) == 8) return false;
      b = (io_.PortIn(port_ + 3) & 0xF0) | (io_.PortIn(port_ + 2) >> 4);
      return true;
    });
    return got ? b : -1;
  }

  template <class F>
  bool Await(F done) {
    const auto until = platform::PortIo::Clock::now() + kByteWait;
    while (!done()) {
      if (platform::PortIo::Clock::now() > until) return false;
      io_.Pause(until);
    }
    return true;
  }

  platform::PortIo& io_;
  bool newer_;
  uint8_t line_;
  uint16_t port_;
  uint8_t last_ = 0;
};

void Exchange(Ttp9171& link) {
  link.SendCmd(kChannel, 0, kAddress, kCmdRead);
  link.RecvFrame(kChannel);
}

// The request frame of one exchange, with the bytes of the exchange both
// ways as the counter "bytes/frame".
std::string OneExchange(benchmark::State& state, Ttp9171& link, testsupport::ModuleEmulator& emu) {
  const size_t before = LineBytes(emu);
  std::string request = RequestsOf(emu, [&] { Exchange(link); });
  state.counters["bytes/frame"] = static_cast<double>(LineBytes(emu) - before);
  return request;
}

// The exchanges, one a round, beside `floor`.
template <class Floor>
void Exchanges(benchmark::State& state, Ttp9171& link, Floor floor) {
  RunAgainstFloor(
      state,
      [&] {
        link.SendCmd(kChannel, 0, kAddress, kCmdRead);
        if (link.RecvFrame(kChannel) != 0) state.SkipWithError("no reply");
      },
      floor, 1);
}

void BM_FrameOverSerialPort(benchmark::State& state) {
  testsupport::TestEnv env;
  testsupport::ModuleEmulator emu;
  const auto module = Rp8a();
  emu.Attach(kAddress, module);
  ::setenv("QEN_COM1", emu.Device().c_str(), 1);
  Ttp9171 link;
  link.SetLinkKind(0);
  link.Open(true);
  if (!link.IsOpen()) return state.SkipWithError("COM1 did not open");
  TBareLine bare({{kAddress, module}}, OneExchange(state, link, emu));
  Exchanges(state, link, [&] { bare.Run(); });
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
  const std::string request = OneExchange(state, link, emu);
  TPlainBoard plain(*sim, generation, 0x300, kChannel - 1);
  if (!plain.RoundTrip(request)) return state.SkipWithError("no reply to the bare frame");
  // The floor goes to the board itself: only the link's accesses are counted.
  const uint64_t accesses = ports->Ins() + ports->Outs();
  Exchanges(state, link, [&] { plain.RoundTrip(request); });
  state.counters["port accesses/byte"] = static_cast<double>(ports->Ins() + ports->Outs() - accesses) /
                                         (state.counters["bytes/frame"] * static_cast<double>(state.iterations()));
  state.SetLabel(generation == BoardGeneration::Older ? "older board" : "newer board");
  tp9171::SetPortAccess(nullptr);
  tp9171::ChannelUsed.fill(false);
}

}  // namespace

BENCHMARK(BM_FrameOverSerialPort)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_FrameOverBoard)
    ->Arg(static_cast<int>(BoardGeneration::Older))
    ->Arg(static_cast<int>(BoardGeneration::Newer))
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();
