#pragma once
// The floor of a text of numbers: the digits of the same numbers written
// with std::to_chars into one buffer allocated beforehand, and nothing else
// (no names, line ends, sections or separators, no growing of a string).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/Floor.h"

// Reads every word of `text` (between blanks, line ends and "=") as a number
// with std::from_chars into `out`, in one pass; the numbers read.
inline std::size_t ReadNumbers(std::string_view text, std::vector<double>& out) {
  std::size_t n = 0;
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end && n < out.size()) {
    while (at < end && (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n' || *at == '=')) ++at;
    const auto read = std::from_chars(at, end, out[n]);
    if (read.ec == std::errc()) ++n;
    at = read.ptr;
    while (at < end && *at != ' ' && *at != '\t' && *at != '\r' && *at != '\n' && *at != '=') ++at;
  }
  return n;
}

class TTextDigits {
 public:
  // The numbers of `text`: every word (between blanks, line ends and "=")
  // that is one number, with either decimal separator. Dates, times and
  // names are not.
  explicit TTextDigits(std::string_view text) {
    std::string word;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = std::min(text.find_first_of(" \t\r\n=", at), text.size());
      word.assign(text.substr(at, end - at));
      at = end + 1;
      std::replace(word.begin(), word.end(), ',', '.');
      double v = 0;
      const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
      if (!word.empty() && ec == std::errc() && ptr == word.data() + word.size()) numbers_.push_back(v);
    }
    // The shortest digits of a number read back from its text are the
    // text's digits (up to fifteen significant ones).
    buffer_.resize(numbers_.size() * 32);
  }

  // Writes the digits of every number; the bytes written.
  std::size_t Write() {
    char* at = buffer_.data();
    char* const end = at + buffer_.size();
    for (const double v : numbers_) at = std::to_chars(at, end, v).ptr;
    benchmark::DoNotOptimize(buffer_.data());
    return static_cast<std::size_t>(at - buffer_.data());
  }

  // Writes the digits of the next number, the first after the last.
  void WriteNext() {
    char* const end = std::to_chars(buffer_.data(), buffer_.data() + 32, numbers_[next_]).ptr;
    benchmark::DoNotOptimize(end);
    next_ = next_ + 1 == numbers_.size() ? 0 : next_ + 1;
  }

  std::size_t Count() const { return numbers_.size(); }

 private:
  std::vector<double> numbers_;
  std::vector<char> buffer_;
  std::size_t next_ = 0;
};

// 1024 values from `first` a thousandth apart.
inline std::vector<double> FormatValues(double first) {
  std::vector<double> values;
  for (int i = 0; i < 1024; ++i) values.push_back(first + 0.001 * i);
  return values;
}

// `format` (a number and the decimal separator to a text) timed on the
// values, one a call, beside `floor`, one call a value in turn. For
// benchmarks registered with UseManualTime().
template <class Format, class FloorWork>
void FormatAgainst(benchmark::State& state, const std::vector<double>& values, Format format, FloorWork floor) {
  std::size_t next = 0;
  RunAgainstFloor(
      state,
      [&] {
        benchmark::DoNotOptimize(format(values[next], ','));
        next = next + 1 == values.size() ? 0 : next + 1;
      },
      floor);
}

// `format` on the values of FormatValues(first), beside the digits of their
// texts.
template <class Format>
void FormatAgainstDigits(benchmark::State& state, double first, Format format) {
  const std::vector<double> values = FormatValues(first);
  std::string texts;
  for (const double v : values) texts += format(v, '.') + "\n";
  TTextDigits digits(texts);
  FormatAgainst(state, values, format, [&] { digits.WriteNext(); });
}
