// The mapping of one data cycle through tpSistem.cfg: every model the answer
// mapping knows, N modules each (4: a large station; 100: every number a
// declaration takes), each with a section that maps every word of its answer
// line, ten indicator panels of 63 names refreshed every cycle; and the
// engine's output text of one cycle (status lines, sampler, K-factors of 13
// lines) mapped to requests against the same file. Each beside the least the
// same mapping needs: the numbers it converts read with std::from_chars in
// one pass, the digits of the numbers it computes written with std::to_chars
// (bench/support/TextDigits.h), the words it passes on as they stand
// copied in one piece, and the names it looks up found in a hash table.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/support/Floor.h"
#include "bench/support/TextDigits.h"
#include "exchange/FelLam.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"

// One pass of each mapping, as after a data cycle and a system text.
struct TFelLamProbe {
  static void SetAnswers(TFelLam& lam, const std::vector<std::string>& lines) {
    lam.LastCycleLines.Clear();
    for (const std::string& line : lines) lam.LastCycleLines.Add(line);
  }
  static void MapAnswers(TFelLam& lam) {
    std::lock_guard<std::recursive_mutex> lock(lam.Lock);
    lam.MapAnswers();
  }
  // The requests of the mapping, as one text.
  static std::string MapOutputs(TFelLam& lam, const std::string& text) {
    std::lock_guard<std::recursive_mutex> lock(lam.Lock);
    lam.SistemLines.SetText(text);
    lam.MapOutputs();
    std::string requests = lam.CmdQueue.Text();
    lam.CmdQueue.Clear();
    return requests;
  }
};

namespace {

// A model's mapping lines (channel and kind, with bounds for the scaled
// kinds) and the number of values in its answer line.
struct TModelMap {
  const char* code;
  std::vector<std::string> fields;
  int values;
};

// The bounds of a scaled mapping line.
constexpr std::string_view kScale = " 4 20 0 100";

std::vector<TModelMap> Models() {
  auto channels = [](int from, int to, const std::string& kind, const std::string& tail = "") {
    std::vector<std::string> f;
    for (int c = from; c <= to; ++c) {
      std::string field = std::to_string(c);
      field += ' ';
      field += kind;
      field += tail;
      f.push_back(std::move(field));
    }
    return f;
  };
  auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::string scale(kScale);
  auto scaled = [&](const char* pair) {
    std::string f(pair);
    f += scale;
    return f;
  };
  std::vector<std::string> ports;
  for (int p = 0; p < 4; ++p)
    for (int b = 1; b <= 8; ++b) ports.push_back(std::string("P") + std::to_string(p) + " " + std::to_string(b));
  return {
      {"Rp8a", join(channels(1, 3, "Ix", scale), channels(1, 3, "Rsh")), 6},
      {"Rp8j", channels(1, 6, "Ix", scale), 12},
      {"Rp8h", join(channels(1, 16, "Ix", scale), {"1 Rsh", "9 Rsh"}), 18},
      {"Rp6a", channels(1, 3, "Ux", scale), 3},
      {"Rp6h", channels(1, 6, "Ux", scale), 6},
      {"Rp3a", join(join({"1 Tx", "1 Rx", "1 R100"}, channels(3, 6, "Ux", scale)), channels(3, 6, "Tx")), 11},
      {"Rp3h", join(channels(1, 6, "Ux", scale), channels(1, 6, "Tx")), 12},
      {"Rp2h", {"1 Tx", "1 Rx", "1 R100", scaled("2 Ix"), "2 Rsh"}, 5},
      {"Rp2u", {"1 Tx", "2 Tx", "1 Rx", "2 Rx", "1 R100", "2 R100", scaled("2 Ix"), "2 Rsh", "1 Tmp", "1 TKC", "2 TKC"},
       11},
      {"Rp2j", {"1 Tx", "3 Tx", "1 Rx", "3 Rx", "1 R100", "3 R100", scaled("2 Ix"), scaled("4 Ix")}, 10},
      {"Rp2q", join(join(channels(1, 4, "Tx"), channels(1, 4, "Rx")), channels(1, 4, "R100")), 12},
      {"Rs2a", ports, 4},
      {"Rk2a", {"1 HN", "1 HT", "1 QT", "1 D1", "1 D2", "1 N", "1 T", "1 K1", "1 K2", "1 F", "1 QF", "1 RL1", "1 RL2"},
       15},
      {"Rk2h", {"1 N", "1 T", "1 F", "2 N", "2 T", "2 F"}, 18},
      {"Rk2j", {"1 Q", "2 Q", "1 QZ", "2 QZ"}, 15},
      {"Rw4a", {"1 I", "1 R"}, 2},
      {"Rw9h", {"1 Nx", "1 Tx", "1 Fx"}, 3},
  };
}

constexpr int kPanels = 10;
constexpr int kLines = 13;

class TMappingSetup {
 public:
  explicit TMappingSetup(int modulesPerModel) {
    // A folder of the station's (the module line refuses any other).
    const std::string station = "c:\\mapping" + std::to_string(modulesPerModel);
    const std::string folder = platform::MapPath(station);
    platform::ForceDirectories(folder);
    std::string cfg = "; the whole station\r\nMINTIME=500\r\nFLAGRK2A=0\r\n";
    std::vector<std::string> names;
    for (const TModelMap& model : Models()) {
      for (int n = 1; n <= modulesPerModel; ++n) {
        cfg += std::string("[\r\n") + model.code + " " + std::to_string(n) + "\r\n";
        for (size_t k = 0; k < model.fields.size(); ++k) {
          const std::string name = std::string(model.code) + "_" + std::to_string(n) + "_" + std::to_string(k + 1);
          cfg += name + "=" + model.fields[k] + "\r\n";
          names.push_back(name);
          if (model.fields[k].ends_with(kScale)) scaled.insert(name);
        }
        cfg += "]\r\n";
        answers.push_back(Answer(model, n));
      }
    }
    // The engine's outputs: status lines and the sampler to a discrete
    // module, the K-factors to the counters.
    cfg += "[\r\nRs2a 100\r\n";
    const char* outputs[] = {"DT_bad", "VT_hl", "VT_bad", "dT_h", "PT_hl", "Q_hl", "dQ_h", "TPR_bad", "LC", "FINAL"};
    for (int k = 0; k < 10; ++k)
      cfg += std::string(outputs[k]) + "=P" + std::to_string(k / 8) + " " + std::to_string(k % 8 + 1) + "\r\n";
    cfg += "]\r\n";
    for (int line = 1; line <= kLines; ++line)
      cfg += std::string("[\r\nRk2h ") + std::to_string(line) + "\r\nFE" + std::to_string(line) + "_KF=1 KF\r\n]\r\n";
    for (int p = 1; p <= kPanels; ++p) {
      cfg += std::string("[\r\nRz2c ") + std::to_string(p) + "\r\nCOUNT=1\r\n";
      // Names spread over the whole station.
      for (size_t k = 0; k < 63; ++k) cfg += names[(static_cast<size_t>(p) * 97 + k * 31) % names.size()] + "\r\n";
      cfg += "]\r\n";
    }
    platform::WriteFileWhole(folder + "/tpSistem.cfg", platform::ToCp1251(cfg));
    lam.ExecSet("SetPathCfg " + station);
    TFelLamProbe::SetAnswers(lam, answers);
    for (const char* name : outputs) output += std::string(name) + "=0\r\n";
    for (int line = 1; line <= kLines; ++line) output += std::string("FE") + std::to_string(line) + "_KF=1234,567\r\n";
  }

  static std::string Answer(const TModelMap& model, int n) {
    std::string line = std::string(model.code) + " " + std::to_string(n);
    if (std::string(model.code) == "Rs2a") return line + " $81 $02 $01 $40";
    for (int v = 0; v < model.values; ++v) line += std::string("  ") + std::to_string(4 + v) + ".125";
    if (std::string(model.code) == "Rk2j")
      line += " tauA1=  1.2345 tauB1=  2.3456 Q1=  3.4567 Q2=  0.5000 QZ1=  7.1234";
    return line;
  }

  // The values of the answer mapping's named values that it computes (the
  // scaled ones), one a line; the others are words of the answers, copied.
  std::string ComputedValues() {
    std::string values;
    for (const std::string& line : lam.SendToClient.Lines()) {
      const size_t equals = line.find('=');
      if (equals != std::string::npos && scaled.count(line.substr(0, equals)) != 0)
        values += line.substr(equals + 1) + "\n";
    }
    return values;
  }

  TFelLam lam;
  std::vector<std::string> answers;
  std::set<std::string> scaled;
  std::string output;
};

// The floor of a mapping from `input` to `output`.
class TPlainMapping {
 public:
  TPlainMapping(const std::string& input, const std::string& output)
      : input_(input), values_(input.size()), digits_(output) {}
  void Run() {
    benchmark::DoNotOptimize(ReadNumbers(input_, values_));
    digits_.Write();
  }

 private:
  std::string input_;
  std::vector<double> values_;
  TTextDigits digits_;
};

// The indicator panels' share of a cycle: each panel's names looked up
// among the cycle's named values, indexed anew as they change every cycle,
// and the digits of each value found written with three decimals.
class TPlainPanels {
 public:
  TPlainPanels(const TFelLam& lam) : lines_(lam.SendToClient.Lines().begin() + 1, lam.SendToClient.Lines().end()) {
    for (const TRz2c& r : lam.Rz2c) names_.insert(names_.end(), r.Names.begin(), r.Names.end());
    buffer_.resize(names_.size() * 32);
  }
  void Run() {
    values_.clear();
    for (const std::string& line : lines_) values_.try_emplace(sistem::NameOf(line), sistem::ValueOf(line));
    char* at = buffer_.data();
    char* const end = at + buffer_.size();
    for (const std::string& name : names_) {
      const auto found = values_.find(name);
      if (found == values_.end()) continue;
      double v = 0;
      std::from_chars(found->second.data(), found->second.data() + found->second.size(), v);
      at = std::to_chars(at, end, v, std::chars_format::fixed, 3).ptr;
    }
    benchmark::DoNotOptimize(buffer_.data());
  }

 private:
  std::vector<std::string> lines_, names_;
  std::unordered_map<std::string_view, std::string_view> values_;
  std::string buffer_;
};

// The answer mapping reads a number only where it scales one and copies
// every other word as it stands: its floor reads the words it scales, writes
// the digits of what it computes of them, copies the rest of its text in
// one piece, and fills the indicator panels (TPlainPanels).
void BM_MapAnswers(benchmark::State& state) {
  TMappingSetup setup(static_cast<int>(state.range(0)));
  if (setup.lam.CfgSistem.Empty()) return state.SkipWithError("tpSistem.cfg was not loaded");
  const auto map = [&] {
    TFelLamProbe::MapAnswers(setup.lam);
    setup.lam.CmdQueue.Clear();
    QCoreApplication::removePostedEvents(&setup.lam);
  };
  map();
  const std::string computed = setup.ComputedValues();
  // As many measured values of the answers as it scales, one a line.
  std::string words;
  size_t left = TTextDigits(computed).Count();
  for (const std::string& line : setup.answers)
    for (size_t at = 0; left > 0 && at < line.size();) {
      const size_t end = std::min(line.find(' ', at), line.size());
      if (line.find('.', at) < end) {
        words += line.substr(at, end - at) + "\n";
        --left;
      }
      at = end + 1;
    }
  const std::string text = setup.lam.SendToClient.Text();
  std::string copy(text.size(), '\0');
  TPlainMapping plain(words, computed);
  TPlainPanels panels(setup.lam);
  RunAgainstFloor(state, map, [&] {
    text.copy(copy.data(), text.size());
    benchmark::DoNotOptimize(copy.data());
    plain.Run();
    panels.Run();
  });
  state.counters["sections"] = static_cast<double>(setup.answers.size());
  state.counters["values"] = setup.lam.SendToClient.Count() - 1;
  state.counters["cfg_lines"] = setup.lam.CfgSistem.Count();
}
BENCHMARK(BM_MapAnswers)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime();

// The output mapping finds each name of the text among the names of the
// file, and a K-factor looks for the counters' tpRk2h.cfg to keep it in: its
// floor looks the names up in a hash table of every name the file holds,
// asks for the file once a K-factor, reads the numbers of the text and
// writes the digits of the requests.
void BM_MapOutputs(benchmark::State& state) {
  TMappingSetup setup(static_cast<int>(state.range(0)));
  if (setup.lam.CfgSistem.Empty()) return state.SkipWithError("tpSistem.cfg was not loaded");
  TPlainMapping plain(setup.output, TFelLamProbe::MapOutputs(setup.lam, setup.output));
  std::unordered_map<std::string_view, int> fileNames;
  for (int i = 0; i < setup.lam.CfgSistem.Count(); ++i)
    fileNames.try_emplace(sistem::NameOf(setup.lam.CfgSistem.Lines()[static_cast<size_t>(i)]), i);
  platform::TStringList outputs;
  outputs.SetText(setup.output);
  std::vector<std::string_view> names;
  for (const std::string& line : outputs.Lines()) names.push_back(sistem::NameOf(line));
  const std::string dividers = platform::MapPath(setup.lam.PathCfg() + "tpRk2h.cfg");
  RunAgainstFloor(
      state, [&] { benchmark::DoNotOptimize(TFelLamProbe::MapOutputs(setup.lam, setup.output)); },
      [&] {
        for (const std::string_view name : names) benchmark::DoNotOptimize(fileNames.find(name));
        for (int line = 0; line < kLines; ++line) benchmark::DoNotOptimize(::access(dividers.c_str(), F_OK));
        plain.Run();
      });
  state.counters["cfg_lines"] = setup.lam.CfgSistem.Count();
}
BENCHMARK(BM_MapOutputs)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
