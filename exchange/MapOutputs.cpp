// The output mapping: the named values that the engine sends ("LC=1",
// "FE1_KF=1234,567") become module requests through the output sections of
// tpSistem.cfg. The line of the name in the file gives the fields, the head
// of its section the model and module number.
//
// Counter requests are queued at once; the discrete ports, generators and
// setters are collected in their records and queued once per batch, so a
// module gets one request for all the names that changed it.
#include <algorithm>
#include <cstdio>

#include "exchange/FelLam.h"
#include "platform/Numbers.h"

using namespace sistem;

namespace {

// Request reals carry a point; the engine writes its values with the system
// separator.
std::string WithPoint(std::string_view value) {
  std::string s(value);
  std::replace(s.begin(), s.end(), ',', '.');
  return s;
}

bool IsBit(const std::string& value) { return value == "0" || value == "1"; }

// Words joined by single blanks.
std::string Request(std::initializer_list<std::string_view> words) {
  std::string text;
  for (std::string_view w : words) {
    if (!text.empty()) text += ' ';
    text += w;
  }
  return text;
}

// The head's module number, any integer (the request checks the module).
std::optional<std::string> HeadNumber(std::string_view head) {
  const std::optional<int32_t> n = platform::ParseInt(Word(head, 2));
  if (!n) return std::nullopt;
  return std::to_string(*n);
}

// A channel written exactly "1".."high"; 0 otherwise.
int ChannelOf(std::string_view word, int high) {
  return word.size() == 1 && word[0] >= '1' && word[0] <= '0' + high ? word[0] - '0' : 0;
}

std::string HexByte(uint8_t b) {
  char text[4];
  std::snprintf(text, sizeof text, "$%02X", b);
  return text;
}

// The head of the section holding line i: the line after the nearest "["
// at or above it, or line i itself when there is none.
std::string_view HeadOf(const platform::TStringList& cfg, int i) {
  for (int j = i; j >= 0; --j)
    if (IsOpen(cfg[j])) return j + 1 < cfg.Count() ? std::string_view(cfg[j + 1]) : std::string_view();
  return cfg[i];
}

}  // namespace

const TNameIndex& TFelLam::CfgSistemNames() {
  if (CfgNamesChanges != CfgSistem.Changes()) {
    CfgNames.Build(CfgSistem);
    CfgNamesChanges = CfgSistem.Changes();
  }
  return CfgNames;
}

void TFelLam::MapOutputs() {
  platform::TStringList work;
  std::swap(work, SistemLines);
  using TRoutine = void (TFelLam::*)(const std::string&, std::string_view, std::string_view);
  static constexpr std::pair<std::string_view, TRoutine> kRoutines[] = {
      {"Rs2a", &TFelLam::OutRs2a}, {"Rk2a", &TFelLam::OutRk2a}, {"Rk2h", &TFelLam::OutRk2h},
      {"Rw4a", &TFelLam::OutRw4a}, {"Rw9h", &TFelLam::OutRw9h}, {"Rw9n", &TFelLam::OutRw9n},
      {"Rw4j", &TFelLam::OutRw4j}};
  // Read only: a line taken for writing would count as a change of the file.
  const platform::TStringList& cfg = CfgSistem;
  const TNameIndex& names = CfgSistemNames();
  for (const std::string& line : work.Lines()) {
    const std::string_view name = NameOf(line);
    if (name.empty()) continue;
    const int found = names.IndexOf(name);
    if (found < 0) continue;
    const std::string_view head = HeadOf(cfg, found);
    const std::string_view model = Word(head, 1);
    for (const auto& [code, routine] : kRoutines) {
      if (code == model) {
        (this->*routine)(std::string(ValueOf(line)), ValueOf(cfg[found]), head);
        break;
      }
    }
  }

  for (size_t n = 1; n < Rs2a.size(); ++n)
    if (Rs2a[n] && Rs2a[n]->Changed) SendRs2a(static_cast<int32_t>(n), *Rs2a[n]);
  for (size_t n = 1; n < Rw9h.size(); ++n)
    if (Rw9h[n] && Rw9h[n]->Changed) SendRw9h(static_cast<int32_t>(n), *Rw9h[n]);
  for (TRw9n& r : Rw9n)
    if (r.Changed) SendRw9n(r);
  for (size_t n = 1; n < Rw4a.size(); ++n)
    if (Rw4a[n] && Rw4a[n]->Changed) SendRw4a(static_cast<int32_t>(n), *Rw4a[n]);
  for (TRw4j& r : Rw4j)
    if (r.Changed) SendRw4j(r);
  PassNextCmd();
}

// ---- Output routines --------------------------------------------------------------------

// "P2 5" sets bit 5 of port 2 for the value 1 and clears it for 0; "P2 5 1"
// the other way round.
void TFelLam::OutRs2a(const std::string& Value, std::string_view Map, std::string_view Head) {
  const std::optional<int32_t> n = ModuleNumber(Head);
  if (!n || !Rs2a[static_cast<size_t>(*n)] || !IsBit(Value)) return;
  const int bit = ChannelOf(Word(Map, 2), 8);
  if (bit == 0) return;
  TRs2a& r = *Rs2a[static_cast<size_t>(*n)];
  // Another port word changes no byte, but the ports are sent all the same.
  const std::string_view port = Word(Map, 1);
  if (port.size() == 2 && port[0] == 'P' && port[1] >= '0' && port[1] <= '3') {
    const auto mask = static_cast<uint8_t>(1u << (bit - 1));
    uint8_t& byte = r.PortsOut[static_cast<size_t>(port[1] - '0')];
    if ((Value == "1") != (Word(Map, 3) == "1")) byte |= mask;
    else byte &= static_cast<uint8_t>(~mask);
  }
  r.Changed = true;
}

void TFelLam::OutRk2a(const std::string& Value, std::string_view Map, std::string_view Head) {
  const std::optional<std::string> n = HeadNumber(Head);
  const std::string_view kind = Word(Map, 2);
  if (!n || !IsBit(Value)) return;
  if (kind == "D1" || kind == "D2") AppendCmd(Request({"Set Rk2a", *n, "0 0 0 0 1"}));
  else if (kind == "RL1") AppendCmd(Request({"Set Rk2a", *n, "0 0", Value, "0 0"}));
  else if (kind == "RL2") AppendCmd(Request({"Set Rk2a", *n, "0 0 0", Value, "0"}));
}

void TFelLam::OutRk2h(const std::string& Value, std::string_view Map, std::string_view Head) {
  const std::optional<std::string> n = HeadNumber(Head);
  const int channel = ChannelOf(Word(Map, 1), 2);
  const std::string_view kind = Word(Map, 2);
  if (!n || channel == 0) return;
  const bool first = channel == 1;
  if (kind == "FR" && IsBit(Value)) {
    AppendCmd(Request({"Set Rk2h", *n, first ? Value : "0", first ? "0" : Value, "1 1 0"}));
  } else if (kind == "KF") {
    // The request carries both dividers: the other channel's goes again as
    // the module's line of tpRk2h.cfg keeps it.
    const std::optional<std::string> other = EditRk2hCfg(*platform::ParseInt(*n), channel, Value);
    if (!other) return;
    const std::string v = WithPoint(Value);
    AppendCmd(Request({"Set Rk2h", *n, "0 0", first ? v : *other, first ? *other : v, "1"}));
  } else if (kind == "RL" && IsBit(Value)) {
    AppendCmd(Request({"Set Rk2h", *n, "0 0", first ? Value : "0", first ? "0" : Value, "0"}));
  }
}

void TFelLam::OutRw4a(const std::string& Value, std::string_view Map, std::string_view Head) {
  const std::optional<int32_t> n = ModuleNumber(Head);
  if (!n || !Rw4a[static_cast<size_t>(*n)]) return;
  TRw4& r = *Rw4a[static_cast<size_t>(*n)];
  const std::string_view kind = Word(Map, 2);
  if (kind == "I") r.I = Value;
  else if (kind == "R") r.R = Value;
  r.Changed = true;
}

void TFelLam::OutRw9h(const std::string& Value, std::string_view Map, std::string_view Head) {
  const std::optional<int32_t> n = ModuleNumber(Head);
  if (!n || !Rw9h[static_cast<size_t>(*n)]) return;
  TRw9& r = *Rw9h[static_cast<size_t>(*n)];
  const std::pair<std::string_view, std::string TRw9::*> kTexts[] = {{"Fx", &TRw9::Fx},   {"Tx", &TRw9::Tx},
                                                                     {"Nx", &TRw9::Nx},   {"Min", &TRw9::Min},
                                                                     {"Max", &TRw9::Max}, {"R", &TRw9::R}};
  const std::string_view kind = Word(Map, 2);
  for (const auto& [k, text] : kTexts)
    if (k == kind) r.*text = Value;
  r.Changed = true;
}

// The first record of the head's number takes the channel of the line as
// its selected channel.
template <class Record>
void SelectChannel(std::vector<Record>& records, std::array<std::string, 4> Record::*texts, std::string_view kindWanted,
                   const std::string& value, std::string_view map, std::string_view head) {
  const std::optional<int32_t> n = ModuleNumber(head);
  if (!n) return;
  const auto r = std::find_if(records.begin(), records.end(), [&](const Record& x) { return x.Number == *n; });
  if (r == records.end()) return;
  r->Changed = false;
  const int channel = ChannelOf(Word(map, 1), 4);
  if (Word(map, 2) != kindWanted || channel == 0) return;
  r->Selected = static_cast<uint8_t>(channel);
  ((*r).*texts)[static_cast<size_t>(channel - 1)] = value;
  r->Changed = true;
}

void TFelLam::OutRw9n(const std::string& Value, std::string_view Map, std::string_view Head) {
  SelectChannel(Rw9n, &TRw9n::F, "Fx", Value, Map, Head);
}

void TFelLam::OutRw4j(const std::string& Value, std::string_view Map, std::string_view Head) {
  SelectChannel(Rw4j, &TRw4j::I, "Ix", Value, Map, Head);
}

// ---- Request senders ---------------------------------------------------------------------

void TFelLam::SendRs2a(int32_t Number, TRs2a& R) {
  const auto& p = R.PortsOut;
  AppendCmd(Request({"Set Rs2a", std::to_string(Number), HexByte(p[0]), HexByte(p[1]), HexByte(p[2]), HexByte(p[3])}));
  R.Changed = false;
}

void TFelLam::SendRw9h(int32_t Number, TRw9& R) {
  R.Changed = false;
  const std::optional<int32_t> mode = platform::ParseInt(R.R);
  const int32_t m = mode ? (*mode & 0xFF) : 10;
  const std::string n = std::to_string(Number);
  if (m <= 1) AppendCmd(Request({"Set Rw9h", n, WithPoint(R.Fx), WithPoint(R.Tx), R.R}));
  else if (m <= 3) AppendCmd(Request({"Set Rw9h", n, WithPoint(R.Fx), R.R}));
  else if (m == 4) AppendCmd(Request({"Set Rw9h", n, WithPoint(R.Tx), "4"}));
  else if (m == 5) AppendCmd(Request({"Set Rw9h", n, WithPoint(R.Fx), WithPoint(R.Min), WithPoint(R.Max), "5"}));
}

void TFelLam::SendRw9n(TRw9n& R) {
  const size_t k = static_cast<size_t>(R.Selected - 1);
  AppendCmd(Request({"Set Rw9n", std::to_string(R.Number), WithPoint(R.F[k]), std::to_string(R.Selected)}));
  R.Changed = false;
}

void TFelLam::SendRw4a(int32_t Number, TRw4& R) {
  AppendCmd(Request({"Set Rw4a", std::to_string(Number), WithPoint(R.I), R.R}));
  R.Changed = false;
}

void TFelLam::SendRw4j(TRw4j& R) {
  const size_t k = static_cast<size_t>(R.Selected - 1);
  AppendCmd(Request({"Set Rw4j", std::to_string(R.Number), WithPoint(R.I[k]), std::to_string(R.Selected)}));
  R.Changed = false;
}

void TFelLam::SendRz2c(const TRz2c& R, const std::array<std::string, 64>& Values) {
  const std::string n = std::to_string(R.Number);
  for (size_t j = 0; j < Values.size() / 8; ++j) {
    std::string request = "Set Rz2c " + n + " " + std::to_string(j + 1);
    for (size_t k = 0; k < 8; ++k) request += " " + Values[8 * j + k];
    QueueCmd(request);
  }
}
