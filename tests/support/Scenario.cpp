#include "tests/support/Scenario.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/Numbers.h"

namespace testsupport {
namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line.substr(0, line.find(';')));
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

class TLineReader {
 public:
  TLineReader(const std::string& name, int line, std::vector<std::string> words)
      : name_(name), line_(line), words_(std::move(words)) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error(name_ + ", line " + std::to_string(line_) + ": " + what);
  }
  bool More() const { return next_ < words_.size(); }
  const std::string& Peek() const { return words_[next_]; }
  std::string Word() {
    if (!More()) Fail("a word is missing after \"" + words_.back() + "\"");
    return words_[next_++];
  }
  double Real() {
    const std::string w = Word();
    const auto v = platform::ParseReal(w, '.');
    if (!v) Fail("not a number: \"" + w + "\"");
    return *v;
  }
  int Int() {
    const std::string w = Word();
    const auto v = platform::ParseInt(w);
    if (!v) Fail("not an integer: \"" + w + "\"");
    return *v;
  }
  uint32_t Count() {
    const std::string w = Word();
    const bool hex = !w.empty() && w[0] == '$';
    char* end = nullptr;
    const unsigned long long v = std::strtoull(w.c_str() + (hex ? 1 : 0), &end, hex ? 16 : 10);
    if (w.size() < (hex ? 2u : 1u) || *end != 0 || v > UINT32_MAX) Fail("not a 32-bit count: \"" + w + "\"");
    return static_cast<uint32_t>(v);
  }
  double Time() {
    const std::string w = Word();
    const double t = ParseTimeOfDay(w);
    if (t < 0) Fail("not a time of day: \"" + w + "\"");
    return t;
  }
  TModuleRef Module() {
    TModuleRef m;
    m.Model = Word();
    m.Number = Int();
    return m;
  }
  void End() const {
    if (More()) Fail("more words than the statement takes: \"" + Peek() + "\"");
  }

 private:
  std::string name_;
  int line_;
  std::vector<std::string> words_;
  size_t next_ = 0;
};

// Points in the order of their times.
std::vector<TPoint> Points(TLineReader& r, bool integers) {
  std::vector<TPoint> points;
  while (r.More()) {
    const double at = r.Time();
    const double v = integers ? static_cast<double>(r.Count()) : r.Real();
    if (!points.empty() && at < points.back().At) r.Fail("the times of the points must not go back");
    points.push_back({at, v});
  }
  if (points.empty()) r.Fail("no points");
  return points;
}

}  // namespace

double ParseTimeOfDay(const std::string& text) {
  int h = 0, m = 0, s = 0, end = 0;
  const int n = std::sscanf(text.c_str(), "%d:%d%n:%d%n", &h, &m, &end, &s, &end);
  if ((n != 2 && n != 3) || static_cast<size_t>(end) != text.size() || h < 0 || m < 0 || m > 59 || s < 0 || s > 59)
    return -1;
  return h * 3600.0 + m * 60.0 + s;
}

uint64_t TPulseRun::Pulses() const { return static_cast<uint64_t>(std::llround((From + To) / 2 * Seconds)); }

uint64_t TPulseRun::PulsesWithin(double tau) const {
  if (tau <= 0) return 0;
  if (tau >= Seconds) return Pulses();
  const double n = From * tau + (To - From) * tau * tau / (2 * Seconds);
  return std::min(Pulses(), static_cast<uint64_t>(std::floor(n + 1e-9)));
}

double TPulseRun::MomentOf(uint64_t k) const {
  const double n = static_cast<double>(k);
  if (To == From) return n / From;
  const double a = (To - From) / Seconds;  // d f / d tau
  return (-From + std::sqrt(From * From + 2 * a * n)) / a;
}

uint64_t TBatch::Pulses() const {
  uint64_t n = 0;
  for (const TPulseRun& r : Runs) n += r.Pulses();
  return n;
}

double TBatch::Seconds() const {
  double s = 0;
  for (const TPulseRun& r : Runs) s += r.Seconds;
  return s;
}

Scenario Scenario::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the scenario " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), std::filesystem::path(path).parent_path().string(), path);
}

Scenario Scenario::Parse(const std::string& text, const std::string& folder, const std::string& name) {
  Scenario s;
  bool clock = false;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    TLineReader r(name, number, words);
    const std::string what = r.Word();
    if (what == "clock") {
      const std::string date = r.Word();
      const std::string time = r.Word();
      int d = 0, mo = 0, y = 0, end = 0;
      if (std::sscanf(date.c_str(), "%d.%d.%d%n", &d, &mo, &y, &end) != 3 || static_cast<size_t>(end) != date.size() ||
          !platform::IsValidDate(y, mo, d))
        r.Fail("not a date: \"" + date + "\"");
      const double t = ParseTimeOfDay(time);
      if (t < 0 || t >= 86400) r.Fail("not a time of day: \"" + time + "\"");
      s.StartSecond = static_cast<int>(t);
      s.Start = platform::EncodeDate(y, mo, d) + t / 86400;
      s.Rate = r.Real();
      if (!(s.Rate > 0)) r.Fail("the rate must be above 0");
      clock = true;
    } else if (what == "config") {
      s.ConfigFolder = (std::filesystem::path(folder) / r.Word()).lexically_normal().string();
    } else if (what == "t" || what == "i" || what == "p") {
      TSignalRef signal{r.Module(), 0, what};
      signal.Channel = r.Int();
      s.Values[signal] = Points(r, what == "p");
    } else if (what == "count") {
      TSignalRef signal{r.Module(), 0, "pulses"};
      signal.Channel = r.Int();
      s.FirstCount[signal] = r.Count();
    } else if (what == "pulses") {
      TSignalRef signal{r.Module(), 0, "pulses"};
      signal.Channel = r.Int();
      TBatch batch{r.Time(), {}};
      for (;;) {
        TPulseRun run{r.Real(), r.Real(), 0};
        run.To = r.More() && r.Peek() != "," ? r.Real() : run.From;
        if (!(run.Seconds > 0) || run.From <= 0 || run.To <= 0) r.Fail("a part needs seconds and frequencies above 0");
        const double pulses = (run.From + run.To) / 2 * run.Seconds;
        if (std::fabs(pulses - std::round(pulses)) > 1e-6) r.Fail("a part must make a whole number of pulses");
        batch.Runs.push_back(run);
        if (!r.More()) break;
        if (r.Word() != ",") r.Fail("parts are separated by \",\"");
      }
      auto& batches = s.Batches[signal];
      if (!batches.empty() && batch.At < batches.back().At) r.Fail("batches must follow one another");
      batches.push_back(batch);
    } else if (what == "silent") {
      TFault f{TFault::Silent, r.Word(), {}, r.Time(), 0};
      f.To = r.Time();
      s.Faults.push_back(f);
    } else if (what == "garbage") {
      TFault f{TFault::Garbage, {}, r.Module(), r.Time(), 0};
      f.To = r.Time();
      s.Faults.push_back(f);
    } else if (what == "end") {
      s.End = r.Time();
    } else {
      r.Fail("unknown statement \"" + what + "\"");
    }
    r.End();
  }
  if (!clock) throw std::runtime_error(name + ": no clock statement");
  if (s.ConfigFolder.empty()) throw std::runtime_error(name + ": no config statement");
  return s;
}

double Scenario::ValueAt(const TSignalRef& signal, double at) const {
  const auto it = Values.find(signal);
  if (it == Values.end()) return 0;
  const std::vector<TPoint>& p = it->second;
  if (at < p.front().At) return p.front().Value;
  // The last point at or before the moment; a step takes its later value.
  size_t i = 0;
  while (i + 1 < p.size() && p[i + 1].At <= at) ++i;
  if (i + 1 == p.size() || signal.Kind == "p") return p[i].Value;
  const double f = (at - p[i].At) / (p[i + 1].At - p[i].At);
  return p[i].Value + f * (p[i + 1].Value - p[i].Value);
}

bool Scenario::Faulty(TFault::Kind kind, const TModuleRef& module, const std::string& line, double at) const {
  return std::any_of(Faults.begin(), Faults.end(), [&](const TFault& f) {
    return f.What == kind && at >= f.From && at < f.To && (kind == TFault::Silent ? f.Line == line : f.Module == module);
  });
}

double Scenario::SecondsOf(TDateTime t) const { return StartSecond + (t - Start) * 86400; }

}  // namespace testsupport
