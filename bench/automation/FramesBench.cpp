// The relay's framing of what it reads from the bus: a read of a MiB full
// of messages of one size, from a couple of hundred bytes (small calls and
// their replies) to tens of KiB; the bytes framed a second.
#include <benchmark/benchmark.h>

#include <string>

#include "automation/BusFrames.h"
#include "tests/support/BusMessageBytes.h"

namespace {

void BM_FramesOfOneRead(benchmark::State& state) {
  using testsupport::BusMessageBytes;
  const std::size_t frame = BusMessageBytes({}, testsupport::StringBody("")).size();
  const std::string message =
      BusMessageBytes({}, testsupport::StringBody(std::string(static_cast<std::size_t>(state.range(0)) - frame, 'x')));
  std::string read;
  while (read.size() + message.size() <= platform::BusFrames::kLargeMessage) read += message;
  std::size_t passed = 0;
  platform::BusFrames frames(
      {[](const platform::BusHeader&) { return false; }, [](const platform::BusFrames::Swallowed&) {}},
      [&](const char*, std::size_t size) {
        passed += size;
        return true;
      });
  for (auto _ : state) {
    benchmark::DoNotOptimize(frames.Take(read.data(), read.size()));
  }
  if (passed != read.size() * static_cast<std::size_t>(state.iterations())) state.SkipWithError("not all passed on");
  state.SetBytesProcessed(static_cast<int64_t>(read.size()) * state.iterations());
}
BENCHMARK(BM_FramesOfOneRead)->Arg(225)->Arg(4096)->Arg(30 << 10);

}  // namespace
