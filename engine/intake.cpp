// The packet of named values from the module line, read at the start of each
// cycle, and the named values the engine sends back: the status lines of the
// alarm flags, the LC and FINAL watch, the proving marks and the K-factors.
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/QenCalcA.h"
#include "engine/WordHelpers.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

namespace {

constexpr std::size_t kMaxMissingNames = 255;
constexpr std::size_t kMaxField = 40;

// The packet's values by name, without regard to case: the text after the
// first "=" of the first line that names it. Indexed once per packet, so each
// expected name costs one lookup rather than a pass over the whole packet.
class TPacketIndex {
 public:
  explicit TPacketIndex(const platform::TStringList& list) {
    for (const std::string& line : list.Lines()) {
      const std::size_t eq = line.find('=');
      if (eq != std::string::npos) values_.try_emplace(platform::UpperCase(line.substr(0, eq)), line.substr(eq + 1));
    }
  }
  // Empty when no line names it.
  std::string ValueOf(const std::string& Name) const {
    const auto it = values_.find(platform::UpperCase(Name));
    return it == values_.end() ? std::string() : it->second;
  }

 private:
  std::unordered_map<std::string, std::string> values_;
};

// What a reading is made of: its first blank-separated field, lower-cased.
std::string FieldOf(const std::string& value) {
  std::string f = ExtractFields(value.substr(0, kMaxField), 1, 1, ' ');
  f.resize(std::min(f.size(), kMaxField));
  for (char& c : f)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return f;
}

std::string Numbered(const char* head, int n, const char* tail = "") { return head + std::to_string(n) + tail; }

// One reading of the packet into the engine's setters.
class TPacketReader {
 public:
  explicit TPacketReader(TQenCalcA& engine) : E(engine), Packet(engine.D.ListInput) {}

  // A numeric name: a value that does not convert gives `stored`; "err"
  // marks the name missing. True when "err" was read.
  template <class Store>
  bool Number(const std::string& name, double stored, Store store, const std::string& missing = {}) {
    std::string f = Field(name, missing);
    if (f.empty() || f == "err") return f == "err";
    for (char& c : f)
      if (c == '.') c = E.D.DecSep;
    store(StrToFloatWithDefault(f, stored, E.D.DecSep));
    return false;
  }

  // A discrete name: "0" and "1" are stored, "err" marks the name missing,
  // anything else changes nothing. True when the value was one of the three.
  template <class Store>
  bool Discrete(const std::string& name, Store store, const std::string& missing = {}) {
    const std::string f = Field(name, missing);
    if (f == "0" || f == "1") store(f == "1" ? 1 : 0);
    return f == "0" || f == "1" || f == "err";
  }

 private:
  std::string Field(const std::string& name, const std::string& missing) {
    std::string f = FieldOf(Packet.ValueOf(name));
    if (f == "err") {
      E.D.Mgn.KontQen.State[TMgnKontQen::kLink] = 0;
      std::string& names = E.D.MissingNames;
      names += missing.empty() ? " " + name : missing;
      if (names.size() > kMaxMissingNames) names.resize(kMaxMissingNames);
    }
    return f;
  }

  TQenCalcA& E;
  const TPacketIndex Packet;
};

}  // namespace

void TQenCalcA::ReadNamedValues() {
  if (D.ListInput.Empty()) return;
  auto& state = D.Mgn.KontQen.State;
  state[TMgnKontQen::kLink] = 1;
  D.MissingNames.clear();
  TPacketReader r(*this);

  auto sum = [this](int item) { return [this, item](double v) { SetMgnDataSum(item, v); }; };
  r.Number("TT", GetMgnDataSum(0), sum(0));
  r.Number("PT", GetMgnDataSum(1), sum(1));
  r.Number("PTIN", GetMgnDataSum(11), sum(11));
  r.Number("PTOUT", GetMgnDataSum(12), sum(12));

  for (int line = 0; line < GetCntTpr(); ++line) {
    const int n = line + 1;
    auto tpr = [this, line](int item) { return [this, line, item](double v) { SetMgnDataTpr(line, item, v); }; };
    if (r.Number(Numbered("FE", n, "_N"), GetMgnDataTpr(line, 0), tpr(0))) SetMgnDataTpr(line, 0, 0);
    r.Number(Numbered("FE", n, "_T"), GetMgnDataTpr(line, 1), tpr(1));
    // A line without a sensor of its own (configured 1, as the line step
    // reads it) has the station's.
    if (D.CstTpr[line].OwnP == 1)
      r.Number(Numbered("PT", n), GetMgnDataTpr(line, 3), tpr(3));
    else
      SetMgnDataTpr(line, 3, GetMgnDataSum(1));
    if (D.CstTpr[line].OwnT == 1)
      r.Number(Numbered("TT", n), GetMgnDataTpr(line, 2), tpr(2));
    else
      SetMgnDataTpr(line, 2, GetMgnDataSum(0));
  }

  for (int dns = 0; dns < 2; ++dns) {
    // The densitometer reports a frequency; what is kept is its period.
    const double period = GetMgnDataDns(dns, 0);
    r.Number(Numbered("DT", dns + 1, "_F"), period != 0 ? 1000000.0 / period : 0,
             [this, dns](double hz) { SetMgnDataDns(dns, 0, hz); });
    r.Number(Numbered("DTE", dns + 1), GetMgnDataDns(dns, 1), [this, dns](double v) { SetMgnDataDns(dns, 1, v); });
  }
  for (int vsk = 0; vsk < 2; ++vsk) {
    auto input = [this, vsk](int item) { return [this, vsk, item](double v) { SetMgnDataVsk(vsk, item, v); }; };
    r.Number(Numbered("VT", vsk + 1), GetMgnDataVsk(vsk, 0), input(0));
    r.Number(Numbered("VD", vsk + 1), GetMgnDataVsk(vsk, 1), input(1));
    r.Number(Numbered("VQ", vsk + 1), GetMgnDataVsk(vsk, 4), input(4));
  }

  auto bkk = [this](int item) { return [this, item](double v) { SetMgnComBkk(item, v); }; };
  r.Number("TT13", GetMgnComBkk(0), bkk(0));
  r.Number("PT13", GetMgnComBkk(1), bkk(1));
  r.Number("FT13", GetMgnComBkk(9), bkk(9));
  r.Number("QFT13", 0, [this](double raw) { StoreBkkFlow(raw); });

  auto input = [this](int item) { return [this, item](int v) { SetMgnKontBkk(item, v); }; };
  r.Discrete("BS13", input(TMgnKontBkk::kBS13));
  r.Discrete("QT13_h", input(TMgnKontBkk::kQT13h));
  r.Discrete("QT13_l", input(TMgnKontBkk::kQT13l));
  r.Discrete("TT13_l", input(TMgnKontBkk::kTT13l));
  D.LshMissing = 0;
  if (!r.Discrete("LSH", input(TMgnKontBkk::kLSH))) D.LshMissing = 1;

  auto kont = [this](int item) { return [this, item](int v) { SetMgnKontQen(item, v); }; };
  r.Discrete("AS_work", kont(TMgnKontQen::kBkk), " As_work");
  r.Discrete("UPS_bad", kont(TMgnKontQen::kBgp));
  r.Discrete("G_h", kont(TMgnKontQen::kGas));
  r.Discrete("dP_h", kont(TMgnKontQen::kDifP));
  r.Discrete("DT1_DT2", kont(TMgnKontQen::kLeadDns));
  r.Discrete("VT1_VT2", kont(TMgnKontQen::kLeadVsk));
  r.Discrete("GOST", kont(TMgnKontQen::kGost));
  r.Discrete("TRADE", kont(TMgnKontQen::kTrade));

  r.Number("WATER_A", D.WaterA, [this](double v) { D.WaterA = v; });
  r.Number("WATER_B", D.WaterB, [this](double v) { D.WaterB = v; });
  r.Number("SERA_A", D.SeraA, [this](double v) { D.SeraA = v; });
  r.Number("SERA_B", D.SeraB, [this](double v) { D.SeraB = v; });

  // The link shows lost only from the fourth packet in a row that holds an "err".
  if (state[TMgnKontQen::kLink] == 1) {
    D.LinkHold = 3;
  } else if (D.LinkHold > 0) {
    --D.LinkHold;
    state[TMgnKontQen::kLink] = 1;
  }
}

void TQenCalcA::StoreBkkFlow(double raw) {
  SetMgnComBkk(4, raw);
  // Litres per minute from pulses per second and the meter's pulses per
  // litre, and per cent of the upper working limit. A limit of 0 (a
  // constants file may hold one) gives 0 rather than an undefined number.
  const double kq = D.AlarmBkk.Value[TAlarmBkk::kKQ];
  const double qmax = D.AlarmBkk.Value[TAlarmBkk::kQMax];
  const double litres = kq != 0 ? raw / kq * 60 : 0;
  SetMgnComBkk(2, litres);
  const double percent = qmax != 0 ? litres * 100 / qmax : 0;
  SetMgnComBkk(3, std::fabs(percent) < 1e18 ? static_cast<double>(platform::RoundHalfEven(percent)) : percent);
}

// ---- Output flags ------------------------------------------------------------------------------

std::string TQenCalcA::StatusText() const {
  const auto& flag = D.FlagAlarmCom.Flag;
  auto line = [](const char* on, const char* off, bool set) { return std::string(set ? on : off) + "\r\n"; };
  return line("DT_bad=1", "DT_bad=0", flag[TFlagAlarmCom::kDifDns]) +
         line("VT_hl=1", "VT_hl=0", flag[TFlagAlarmCom::kViscHigh] || flag[TFlagAlarmCom::kViscLow]) +
         line("VT_bad=1", "VT_bad=0", flag[TFlagAlarmCom::kDifVsk]) +
         line("dT_h=1", "dT_h=0", flag[TFlagAlarmCom::kDifT]) +
         line("PT_hl=1", "PT_hl=0", flag[TFlagAlarmCom::kPHigh] || flag[TFlagAlarmCom::kPLow]) +
         line("Q_hl=1", "Q_hl=0", flag[TFlagAlarmCom::kQMaxTpr]) +
         line("dQ_h=1", "dQ_h=0", flag[TFlagAlarmCom::kSharpQTpr]) +
         line("TPR_Bad=1", "TPR_bad=0", flag[TFlagAlarmCom::kFnuTpr]);
}

std::string TQenCalcA::WatchLine(const char* Name, int32_t& Counter, int Limit) const {
  if (!D.ListInput.Empty() && TPacketIndex(D.ListInput).ValueOf(Name) == "1")
    ++Counter;
  else
    Counter = 0;
  if (Counter <= Limit) return {};
  Counter = 0;
  return std::string(Name) + "=0\r\n";
}

void TQenCalcA::SendOutFlags() {
  // The module line may hold a pulse output on longer than the engine asked
  // for: after twice the pulse length, counted in poll periods, it is ended.
  const int poll = D.CstSum.Item[TCstSum::kPollPeriod];
  const int limit = poll < 1 ? 2
                             : static_cast<int>(platform::RoundHalfEven(
                                   static_cast<double>(D.CstSum.Item[TCstSum::kPulseLen]) / poll * 2));
  std::string text = StatusText() + WatchLine("LC", D.LcWatch, limit);
  if (D.ExtCnst.TypePrb == 0) text += WatchLine("FINAL", D.FinalWatch, limit);
  SendStrData(text);
}

void TQenCalcA::SetNumPovTpr(int Line) {
  if (Line < -1 || Line > qen::kMaxTpr - 1) return;
  std::string text;
  for (int k = 1; k <= GetCntTpr(); ++k) text += Numbered("FE", k, "_FR=0\r\n");
  D.NumPovTpr = Line;
  if (Line >= 0) text += Numbered("FE", Line + 1, "_FR=1\r\n");
  SendStrData(text);
}

void TQenCalcA::UstKdTpr(int Line) {
  if (Line < 0 || Line > qen::kMaxTpr - 1) return;
  SendStrData(Numbered("FE", Line + 1, "_KF=") + platform::FormatFixed(GetKdTpr(Line), 3, D.DecSep));
}
