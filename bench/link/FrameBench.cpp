// Encoding and decoding of module frames, the work the link does per
// exchange apart from waiting for the line. Each beside the same bytes
// coded or decoded by a plain loop over an array of its own.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "bench/support/Floor.h"
#include "modules/link/FrameCodec.h"

namespace {

std::vector<uint8_t> Payload(size_t n) {
  std::vector<uint8_t> p(n);
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(i * 37 + 11);
  return p;
}

// A frame's coded part: each byte as two characters, the sum of them after.
uint8_t* PlainCoded(uint8_t* at, const uint8_t* bytes, size_t n, unsigned& sum) {
  for (size_t i = 0; i < n; ++i) {
    *at++ = static_cast<uint8_t>(0x30 | (bytes[i] >> 4));
    *at++ = static_cast<uint8_t>(0x30 | (bytes[i] & 0x0F));
    sum += bytes[i];
  }
  return at;
}

// A direct frame: sync, length, command byte, payload, sum, end.
size_t PlainDirect(uint8_t* out, uint8_t cmdByte, const uint8_t* payload, size_t n) {
  uint8_t* at = out;
  *at++ = frame::kSync;
  *at++ = frame::kSync;
  *at++ = frame::kStart;
  unsigned sum = 0;
  const uint8_t head[] = {static_cast<uint8_t>(n + 1), cmdByte};
  at = PlainCoded(at, head, 2, sum);
  at = PlainCoded(at, payload, n, sum);
  const auto check = static_cast<uint8_t>(sum);
  unsigned ignored = 0;
  at = PlainCoded(at, &check, 1, ignored);
  *at++ = frame::kEnd;
  return static_cast<size_t>(at - out);
}

void BM_EncodeDirect(benchmark::State& state) {
  const auto payload = Payload(static_cast<size_t>(state.range(0)));
  std::vector<uint8_t> out;
  std::array<uint8_t, 1024> plain{};
  RunAgainstFloor(
      state,
      [&] {
        frame::EncodeDirect(out, frame::CmdByte(3, 4), payload.data(), payload.size());
        benchmark::DoNotOptimize(out.data());
      },
      [&] {
        benchmark::DoNotOptimize(PlainDirect(plain.data(), frame::CmdByte(3, 4), payload.data(), payload.size()));
        benchmark::DoNotOptimize(plain.data());
      });
  state.SetLabel(std::to_string(out.size()) + " bytes a frame");
}

// The routed frame: the hub's direct frame carrying Link, the inner length
// and the inner frame, built in one array.
void BM_EncodeRouted(benchmark::State& state) {
  const auto payload = Payload(static_cast<size_t>(state.range(0)));
  std::vector<uint8_t> out;
  std::array<uint8_t, 1024> plain{};
  std::array<uint8_t, 260> inner{};
  RunAgainstFloor(
      state,
      [&] {
        frame::EncodeRouted(out, 5, frame::CmdByte(3, 4), payload.data(), payload.size());
        benchmark::DoNotOptimize(out.data());
      },
      [&] {
        const size_t n = payload.size();
        inner[0] = 5;
        inner[1] = static_cast<uint8_t>(n + 3);
        inner[2] = static_cast<uint8_t>(n + 1);
        inner[3] = frame::CmdByte(3, 4);
        unsigned sum = inner[2] + inner[3];
        for (size_t i = 0; i < n; ++i) sum += inner[4 + i] = payload[i];
        inner[4 + n] = static_cast<uint8_t>(sum);
        benchmark::DoNotOptimize(PlainDirect(plain.data(), frame::CmdByte(0, 1), inner.data(), n + 5));
        benchmark::DoNotOptimize(plain.data());
      });
  state.SetLabel(std::to_string(out.size()) + " bytes a frame");
}

// A reply is decoded byte by byte, as the link reads it from the line; the
// floor decodes the same bytes from the array at once.
void BM_DecodeReply(benchmark::State& state) {
  const auto payload = Payload(static_cast<size_t>(state.range(0)));
  std::vector<uint8_t> wire;
  frame::EncodeDirect(wire, frame::kStatusOnLine, payload.data(), payload.size());
  std::array<uint8_t, 256> buf{};
  std::array<uint8_t, 512> plain{};
  int32_t recvLen = 0;
  RunAgainstFloor(
      state,
      [&] {
        size_t pos = 0;
        const int result =
            frame::DecodeReply([&] { return pos < wire.size() ? int{wire[pos++]} : -1; }, buf.data(), recvLen);
        benchmark::DoNotOptimize(result);
      },
      [&] {
        // Sync and start, then the coded bytes up to the end.
        size_t at = 3;
        unsigned sum = 0;
        size_t n = 0;
        for (; wire[at] != frame::kEnd; at += 2, ++n) {
          plain[n] = static_cast<uint8_t>((wire[at] << 4) | (wire[at + 1] & 0x0F));
          sum += plain[n];
        }
        benchmark::DoNotOptimize(sum - plain[n - 1]);
        benchmark::DoNotOptimize(plain.data());
      });
  state.SetLabel(std::to_string(wire.size()) + " bytes a frame");
}

}  // namespace

BENCHMARK(BM_EncodeDirect)->Arg(0)->Arg(8)->Arg(64)->Arg(254)->UseManualTime();
BENCHMARK(BM_EncodeRouted)->Arg(0)->Arg(8)->Arg(64)->Arg(248)->UseManualTime();
BENCHMARK(BM_DecodeReply)->Arg(0)->Arg(8)->Arg(64)->Arg(254)->UseManualTime();
