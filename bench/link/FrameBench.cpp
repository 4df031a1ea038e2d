// Encoding and decoding of module frames, the work the link does per
// exchange apart from waiting for the line.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "modules/link/FrameCodec.h"

namespace {

std::vector<uint8_t> Payload(size_t n) {
  std::vector<uint8_t> p(n);
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(i * 37 + 11);
  return p;
}

void BM_EncodeDirect(benchmark::State& state) {
  const auto payload = Payload(static_cast<size_t>(state.range(0)));
  std::vector<uint8_t> out;
  for (auto _ : state) {
    frame::EncodeDirect(out, frame::CmdByte(3, 4), payload.data(), payload.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}

void BM_EncodeRouted(benchmark::State& state) {
  const auto payload = Payload(static_cast<size_t>(state.range(0)));
  std::vector<uint8_t> out;
  for (auto _ : state) {
    frame::EncodeRouted(out, 5, frame::CmdByte(3, 4), payload.data(), payload.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}

// A reply is decoded byte by byte, as the link reads it from the line.
void BM_DecodeReply(benchmark::State& state) {
  const auto payload = Payload(static_cast<size_t>(state.range(0)));
  std::vector<uint8_t> wire;
  frame::EncodeDirect(wire, frame::kStatusOnLine, payload.data(), payload.size());
  std::array<uint8_t, 256> buf{};
  int32_t recvLen = 0;
  for (auto _ : state) {
    size_t pos = 0;
    const int result = frame::DecodeReply([&] { return pos < wire.size() ? int{wire[pos++]} : -1; }, buf.data(), recvLen);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(wire.size()));
}

}  // namespace

BENCHMARK(BM_EncodeDirect)->Arg(0)->Arg(8)->Arg(64)->Arg(254);
BENCHMARK(BM_EncodeRouted)->Arg(0)->Arg(8)->Arg(64)->Arg(248);
BENCHMARK(BM_DecodeReply)->Arg(0)->Arg(8)->Arg(64)->Arg(254);
