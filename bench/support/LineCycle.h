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

#include <chrono>
#include <cstddef>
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

// The benchmark's loop for `cycle` answered at once, beside the bare round
// trips of the frames of a first cycle, which is not timed (`counting` runs
// after it). For benchmarks registered with UseManualTime(). Returns the
// bytes of the timed cycles.
template <class F, class Counting>
std::size_t RunAtOnce(benchmark::State& state, testsupport::ModuleEmulator& emu, const TAttachedModules& modules,
                      F cycle, Counting counting) {
  TBareLine bare(modules, RequestsOf(emu, cycle));
  counting();
  const std::size_t before = LineBytes(emu);
  RunAgainstFloor(state, cycle, [&] { bare.Run(); }, 1);
  return LineBytes(emu) - before;
}

// Seconds of one call of `work` on a line whose emulator holds its replies
// (`lateness` gives how late they went so far), less how late they went.
template <class F, class Lateness>
double HeldSeconds(F work, Lateness lateness) {
  const auto late = lateness();
  const double elapsed = SecondsPerCall(1, work);
  return elapsed - std::chrono::duration<double>(lateness() - late).count();
}

// The benchmark's loop for `cycle` on a line where the emulator holds every
// reply for the wire time at `baud`: a cycle's time leaves out how late the
// emulator was, its floor is the wire time of the bytes it exchanged. With
// `bare` modules, a second floor ("bare pty"): the request frames of a first
// cycle (not timed) replayed by a bare client to an emulator of its own with
// those modules, held the same way, first in every other round. For
// benchmarks registered with UseManualTime(). Returns the bytes of the timed
// cycles.
template <class F>
std::size_t RunAtLineRate(benchmark::State& state, testsupport::ModuleEmulator& emu, int baud, F cycle,
                          const TAttachedModules* bare = nullptr) {
  std::unique_ptr<TBareLine> bareLine;
  if (bare != nullptr) {
    bareLine = std::make_unique<TBareLine>(*bare, RequestsOf(emu, cycle));
    bareLine->SetLineRate(baud);
  }
  emu.SetLineRate(baud);
  TFloorRatios wire, pty("bare pty");
  std::size_t bytes = 0;
  bool bareFirst = false;
  for (auto _ : state) {
    const auto bareRound = [&] { return HeldSeconds([&] { bareLine->Run(); }, [&] { return bareLine->Lateness(); }); };
    const double bareBefore = bareLine && bareFirst ? bareRound() : 0;
    const std::size_t before = LineBytes(emu);
    const double seconds = HeldSeconds(cycle, [&] { return emu.Lateness(); });
    const std::size_t cycleBytes = LineBytes(emu) - before;
    bytes += cycleBytes;
    state.SetIterationTime(seconds);
    wire.Add(seconds, static_cast<double>(cycleBytes) * 10 / baud);
    if (bareLine) pty.Add(seconds, bareFirst ? bareBefore : bareRound());
    bareFirst = !bareFirst;
  }
  wire.Report(state);
  pty.Report(state);
  return bytes;
}
