#include "modules/drivers/Rp2cSiteFiles.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Numbers.h"

namespace {

constexpr int32_t kMaxModules = 8;
constexpr size_t kChannels = 32;

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The word at `from` after blanks, and the position after it.
std::string_view NextWord(std::string_view line, size_t& from) {
  while (from < line.size() && line[from] == ' ') ++from;
  const size_t start = from;
  while (from < line.size() && line[from] != ' ') ++from;
  return line.substr(start, from - start);
}

int32_t FirstNumber(const std::vector<std::string_view>& lines, size_t index) {
  if (index >= lines.size()) return 0;
  size_t at = 0;
  return platform::ParseInt(NextWord(lines[index], at)).value_or(0);
}

std::string_view Trimmed(std::string_view s) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::array<int32_t, 33>> SensorNumbersOf(std::string_view text, int32_t number) {
  const std::vector<std::string_view> lines = Lines(text);
  int32_t count = FirstNumber(lines, 0);
  if (count < 1 || count > kMaxModules) count = 0;
  int32_t block = 0;
  for (int32_t b = 1; b <= count; ++b)
    if (number != 0 && FirstNumber(lines, static_cast<size_t>(b)) == number) block = b;
  if (block == 0) return std::nullopt;
  std::array<int32_t, 33> sensors{};
  const size_t first = static_cast<size_t>(1 + count) + static_cast<size_t>(block - 1) * kChannels;
  for (size_t c = 1; c <= kChannels; ++c) sensors[c] = FirstNumber(lines, first + c - 1);
  return sensors;
}

std::map<int32_t, float> SensorCorrections(std::string_view text) {
  std::map<int32_t, float> corrections;
  for (std::string_view raw : Lines(text)) {
    const std::string_view line = Trimmed(raw);
    if (line.empty() || line.front() == ';') continue;
    size_t at = 0;
    const std::optional<int32_t> sensor = platform::ParseInt(NextWord(line, at));
    std::string value(NextWord(line, at));
    std::replace(value.begin(), value.end(), ',', '.');
    const std::optional<double> correction = platform::ParseReal(value, '.');
    // Far beyond what a module accepts, a value stays beyond it in single
    // precision too.
    constexpr double kFloatSafe = 1e30;
    if (sensor && correction && *sensor >= 1 && *sensor <= 99)
      corrections[*sensor] = static_cast<float>(std::clamp(*correction, -kFloatSafe, kFloatSafe));
  }
  return corrections;
}
