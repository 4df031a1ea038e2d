#pragma once
// Poll cycles against the module emulator, each beside its floor: answered
// at once, the same request frames sent by a bare client over a terminal of
// its own to an emulator with the same modules (the pseudo-terminal round
// trips without the link, the drivers and the engine); held for the wire
// time at a line rate, the wire time of the bytes the cycle exchanged and,
// where asked, the bare client's round trips held the same way.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/Floor.h"
#include "tests/support/ModuleEmulator.h"

// Modules by their address on the line.
using TAttachedModules = std::vector<std::pair<int, std::shared_ptr<testsupport::EmulatedModule>>>;

// The bytes on the emulator's line so far, both ways; complete once the
// link has the reply to its last request.
inline std::size_t LineBytes(const testsupport::ModuleEmulator& emu) {
  return emu.Received().size() + emu.SentBytes();
}

// The request frames of one poll cycle replayed by a client that only writes
// each and reads its reply, on a terminal of its own.
class TBareLine {
 public:
  // An emulator of its own with `modules` at their addresses, for the
  // request frames of one cycle (each ended by a line feed) as they came.
  TBareLine(const TAttachedModules& modules, const std::string& requests) {
    for (const auto& [address, module] : modules) emu_.Attach(address, module);
    fd_ = ::open(emu_.Device().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    for (std::size_t at = 0; at < requests.size();) {
      const std::size_t end = std::min(requests.find('\n', at), requests.size() - 1) + 1;
      frames_.push_back({requests.substr(at, end - at), true});
      at = end;
    }
    // Frames a module leaves unanswered are only sent.
    for (Frame& f : frames_) f.answered = RoundTrip(f.bytes, true, kMissingMs);
  }
  ~TBareLine() { ::close(fd_); }
  TBareLine(const TBareLine&) = delete;
  TBareLine& operator=(const TBareLine&) = delete;

  // Every frame and its reply, in turn.
  void Run() {
    for (const Frame& f : frames_) RoundTrip(f.bytes, f.answered, kMissingMs);
  }
  // Replies held for the wire time at `baud` from now on (see the emulator's
  // SetLineRate), and how late they went, all together.
  void SetLineRate(int baud) { emu_.SetLineRate(baud); }
  std::chrono::nanoseconds Lateness() const { return emu_.Lateness(); }

 private:
  // A reply the link would wait for is there well within this.
  static constexpr int kMissingMs = 300;

  bool RoundTrip(const std::string& frame, bool answered, int timeoutMs) {
    if (::write(fd_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) return false;
    if (!answered) return false;
    char buf[512];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, timeoutMs) <= 0) return false;
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) return false;
      if (buf[n - 1] == '\n') return true;
    }
  }

  struct Frame {
    std::string bytes;
    bool answered;
  };
  testsupport::ModuleEmulator emu_;
  int fd_ = -1;
  std::vector<Frame> frames_;
};

// The request frames of one run of `cycle`, as the emulator received them.
template <class F>
std::string RequestsOf(const testsupport::ModuleEmulator& emu, F cycle) {
  const std::size_t before = emu.Received().size();
  cycle();
  return emu.Received().substr(before);
}

// The line's traffic of the timed cycles: the bytes both ways, and how many
// cycles ran.
struct TLineTraffic {
  std::size_t bytes = 0;
  int64_t cycles = 0;
};

// The benchmark's loop for `cycle` answered at once, beside the bare round
// trips of the frames of a first cycle, which is not timed (`counting` runs
// after it). For benchmarks registered with UseManualTime().
template <class F, class Counting>
TLineTraffic RunAtOnce(benchmark::State& state, testsupport::ModuleEmulator& emu, const TAttachedModules& modules,
                       F cycle, Counting counting) {
  TBareLine bare(modules, RequestsOf(emu, cycle));
  counting();
  const std::size_t before = LineBytes(emu);
  RunAgainstFloor(state, cycle, [&] { bare.Run(); }, 1);
  return {LineBytes(emu) - before, state.iterations()};
}

// Seconds of one call of `work` on a line whose emulator holds its replies
// (`lateness` gives how late they went so far), less how late they went.
template <class F, class Lateness>
double HeldSeconds(F work, Lateness lateness) {
  const auto late = lateness();
  const double elapsed = SecondsPerCall(1, work);
  return elapsed - std::chrono::duration<double>(lateness() - late).count();
}

// Cycles a round takes so that it lasts a quarter of a second or more: a round
// of one short cycle (a few milliseconds at 115200 baud) measures mostly
// when the scheduler woke the link's and the emulator's threads up. Found
// from the quickest of three untimed cycles, as the first ones run slower.
template <class F, class Lateness>
int64_t CyclesPerRound(F cycle, Lateness lateness) {
  constexpr double kRoundSeconds = 0.25;
  double once = HeldSeconds(cycle, lateness);
  for (int k = 0; k < 2; ++k) once = std::min(once, HeldSeconds(cycle, lateness));
  once = std::max(once, 1e-6);
  return std::clamp<int64_t>(static_cast<int64_t>(std::ceil(kRoundSeconds / once)), 1, 256);
}

// The benchmark's loop for `cycle` on a line where the emulator holds every
// reply for the wire time at `baud`: a cycle's time leaves out how late the
// emulator was, its floor is the wire time of the bytes it exchanged. With
// `bare` modules, a second floor ("bare pty"): the request frames of a first
// cycle (not timed) replayed by a bare client to an emulator of its own with
// those modules, held the same way. A round runs as many cycles as
// CyclesPerRound finds from untimed ones ("cycles/round"), each beside a
// bare replay, the replay first before every other cycle, so that both meet
// the machine alike from moment to moment. A round's figures are the median
// cycle and the median replay: under load some calls in twenty, on either
// side alike, wait a further wire time or more for a thread to wake, and
// would decide a mean. `counting` runs after the untimed cycles. For
// benchmarks registered with UseManualTime(): an iteration's time is the
// median cycle of its round.
template <class F, class Counting = TNothing>
TLineTraffic RunAtLineRate(benchmark::State& state, testsupport::ModuleEmulator& emu, int baud, F cycle,
                           const TAttachedModules* bare = nullptr, Counting counting = {}) {
  std::unique_ptr<TBareLine> bareLine;
  if (bare != nullptr) {
    bareLine = std::make_unique<TBareLine>(*bare, RequestsOf(emu, cycle));
    bareLine->SetLineRate(baud);
  }
  emu.SetLineRate(baud);
  const auto emuLateness = [&] { return emu.Lateness(); };
  const auto bareRun = [&] { return HeldSeconds([&] { bareLine->Run(); }, [&] { return bareLine->Lateness(); }); };
  const int64_t calls = CyclesPerRound(cycle, emuLateness);
  counting();
  TFloorRatios wire, pty("bare pty");
  TLineTraffic traffic;
  bool bareFirst = false;
  std::vector<double> cycles(static_cast<std::size_t>(calls)), bareRuns;
  for (auto _ : state) {
    bareRuns.clear();
    const std::size_t before = LineBytes(emu);
    for (double& seconds : cycles) {
      if (bareLine && bareFirst) bareRuns.push_back(bareRun());
      seconds = HeldSeconds(cycle, emuLateness);
      if (bareLine && !bareFirst) bareRuns.push_back(bareRun());
      bareFirst = !bareFirst;
    }
    const std::size_t roundBytes = LineBytes(emu) - before;
    traffic.bytes += roundBytes;
    traffic.cycles += calls;
    const double seconds = TFloorRatios::Percentile(cycles, 50);
    state.SetIterationTime(seconds);
    wire.Add(seconds, static_cast<double>(roundBytes) * 10 / baud / static_cast<double>(calls));
    if (bareLine) pty.Add(seconds, TFloorRatios::Percentile(bareRuns, 50));
  }
  wire.Report(state);
  pty.Report(state);
  state.counters["cycles/round"] = static_cast<double>(calls);
  return traffic;
}
