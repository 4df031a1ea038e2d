// Number formatting and parsing run for every value of every section text
// and every named value of a packet. Each beside the standard library doing
// the same alone: std::to_chars writing the digits of the same texts (of a
// scaled integer, where that is the least way), std::from_chars, a word
// found with std::string_view.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/Floor.h"
#include "bench/support/TextDigits.h"
#include "engine/WordHelpers.h"
#include "platform/Numbers.h"

namespace {

// Twelve significant digits of values with three before the separator and
// none of them trailing zeros; the least way to the same text is the value
// scaled to a twelve-digit integer, its digits written by std::to_chars and
// the separator put after the third.
void BM_FormatG12(benchmark::State& state) {
  const std::vector<double> values = FormatValues(850.123456789);
  char text[24];
  const auto scaled = [&](double v) {
    char* const end = std::to_chars(text + 1, text + sizeof text, static_cast<uint64_t>(std::llround(v * 1e9))).ptr;
    std::memmove(text, text + 1, 3);
    text[3] = ',';
    return end;
  };
  for (const double v : values)
    if (std::string(text, scaled(v)) != platform::FormatG12(v, ',')) return state.SkipWithError("the floor's text differs");
  std::size_t next = 0;
  FormatAgainst(state, values, platform::FormatG12, [&] {
    benchmark::DoNotOptimize(scaled(values[next]));
    next = next + 1 == values.size() ? 0 : next + 1;
  });
}
BENCHMARK(BM_FormatG12)->UseManualTime();

void BM_FormatFixed(benchmark::State& state) {
  FormatAgainstDigits(state, 1234.5678, [](double v, char separator) { return platform::FormatFixed(v, 3, separator); });
}
BENCHMARK(BM_FormatFixed)->UseManualTime();

void BM_StrToFloatWithDefault(benchmark::State& state) {
  const std::string text = "850,1234";
  const std::string point = "850.1234";
  RunAgainstFloor(
      state, [&] { benchmark::DoNotOptimize(StrToFloatWithDefault(text, 0, ',')); },
      [&] {
        double v = 0;
        benchmark::DoNotOptimize(std::from_chars(point.data(), point.data() + point.size(), v).ptr);
        benchmark::DoNotOptimize(v);
      });
}
BENCHMARK(BM_StrToFloatWithDefault)->UseManualTime();

// The third word of a command, as a text of its own.
void BM_ExtractFields(benchmark::State& state) {
  const std::string text = "SetKoefTpr 3 12 1,2345";
  RunAgainstFloor(
      state, [&] { benchmark::DoNotOptimize(ExtractFields(text, 3, 1, ' ')); },
      [&] {
        std::string_view rest(text);
        for (int word = 1; word < 3; ++word) rest.remove_prefix(rest.find(' ') + 1);
        benchmark::DoNotOptimize(std::string(rest.substr(0, rest.find(' '))));
      });
}
BENCHMARK(BM_ExtractFields)->UseManualTime();

}  // namespace
