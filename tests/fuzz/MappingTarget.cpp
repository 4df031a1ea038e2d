// tpSistem.cfg with module answers through the answer mapping, and the
// engine's output text through the output mapping, as the front end does
// them after a data cycle and for "CmdDataToSistem".
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>

#include "exchange/FelLam.h"
#include "exchange/SistemCfg.h"
#include "modules/link/tpUtils.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Numbers.h"
#include "tests/fuzz/FelLamProbe.h"
#include "tests/fuzz/Targets.h"

namespace fuzz {
namespace {

std::string Lower(std::string_view text) {
  std::string s(text);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// An infinity or a NaN the mapping wrote is one it passed on from its
// input, never one it computed.
void CheckNoNewInfNan(std::string_view text, const std::string& inputs, const char* what) {
  const std::string lower = Lower(text), from = Lower(inputs);
  for (const char* word : {"inf", "nan"})
    for (std::size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
      // The word it stands in, up to the blanks or "=" around it.
      const std::size_t start = lower.find_last_of(" =", at) == std::string::npos ? 0 : lower.find_last_of(" =", at) + 1;
      const std::size_t end = std::min(lower.find_first_of(" =", at), lower.size());
      if (from.find(lower.substr(start, end - start)) == std::string::npos) CheckNoInfNan(text.substr(start, end - start), what);
    }
}

// The named values of the cycle: the cycle's time, then one line for each
// mapping line at most, under that line's own name.
void CheckNamedValues(const platform::TStringList& cfg, const std::string& text, const std::string& inputs) {
  platform::TStringList out;
  out.SetText(text);
  Check(out.Count() >= 1 && !sistem::HasName(out[0]), "the named values do not begin with the cycle's time");
  Check(out.Count() - 1 <= cfg.Count(), "more named values than mapping lines");
  for (int i = 1; i < out.Count(); ++i) {
    const std::string_view name = sistem::NameOf(out[i]);
    bool named = false;
    for (const std::string& line : cfg.Lines()) named = named || sistem::NameOf(line) == name;
    Check(named, "a named value under a name that no mapping line has");
    CheckNoNewInfNan(out[i], inputs, "a named value");
  }
}

// Module requests of the output mapping: one line each, a request to set a
// module of a model that takes outputs, by its number.
void CheckRequests(const platform::TStringList& queued, const std::string& inputs) {
  static constexpr std::string_view kModels[] = {"Rs2a", "Rk2a", "Rk2h", "Rw4a", "Rw9h", "Rw9n", "Rw4j", "Rz2c"};
  Check(queued.Count() <= TFelLam::kMaxQueued, "more requests wait than the queue holds");
  for (const std::string& request : queued.Lines()) {
    Check(request.find_first_of("\r\n") == std::string::npos, "a request of more than one line");
    Check(sistem::Word(request, 1) == "Set", "a request that sets nothing");
    const std::string_view model = sistem::Word(request, 2);
    Check(std::find(std::begin(kModels), std::end(kModels), model) != std::end(kModels), "a request to a model without outputs");
    Check(platform::ParseInt(sistem::Word(request, 3)).has_value(), "a request without a module number");
    CheckNoNewInfNan(request, inputs, "a module request");
  }
}

}  // namespace

int Mapping(const uint8_t* data, std::size_t size) {
  Sandbox();
  EnsureApplication();
  ClearSandbox();
  const std::vector<std::string> parts = Parts(data, size, 3);
  std::filesystem::create_directories(Sandbox() + "/cfg");
  platform::WriteFileWhole(Sandbox() + "/cfg/tpSistem.cfg", parts[0]);
  const std::string inputs = platform::FromCp1251(parts[0] + "\n" + parts[1] + "\n" + parts[2]);
  TFelLam lam;
  SetConfigFaultHandler([](const std::string&) {});
  lam.ExecSet("SetPathCfg cfg");
  const platform::TStringList cfg = TFelLamProbe::Config(lam);
  TFelLamProbe::Map(lam, platform::FromCp1251(parts[1]));
  CheckNamedValues(cfg, lam.ExecGet("GetStrOutData"), inputs);
  lam.ExecSet("CmdDataToSistem " + platform::FromCp1251(parts[2]));
  DrainEvents();
  lam.ExecGet("GetSendToLam");
  CheckRequests(TFelLamProbe::Queued(lam), inputs);
  return 0;
}

}  // namespace fuzz
