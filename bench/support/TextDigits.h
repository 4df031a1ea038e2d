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

class TTextDigits {
 public:
  // The numbers of `text`: every line that is one number, or ends in one
  // after "=", with either decimal separator. Dates, times and names are not.
  explicit TTextDigits(std::string_view text) {
    std::string line;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = std::min(text.find('\n', at), text.size());
      std::string_view whole = text.substr(at, end - at);
      at = end + 1;
      if (!whole.empty() && whole.back() == '\r') whole.remove_suffix(1);
      if (const std::size_t eq = whole.rfind('='); eq != std::string_view::npos) whole.remove_prefix(eq + 1);
      line.assign(whole);
      std::replace(line.begin(), line.end(), ',', '.');
      double v = 0;
      const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
      if (!line.empty() && ec == std::errc() && ptr == line.data() + line.size()) numbers_.push_back(v);
    }
    // The shortest digits of a number read back from twelve or fifteen
    // significant digits are those digits.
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

  std::size_t Count() const { return numbers_.size(); }

 private:
  std::vector<double> numbers_;
  std::vector<char> buffer_;
};
