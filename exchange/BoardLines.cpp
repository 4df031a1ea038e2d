#include "exchange/BoardLines.h"

#include <array>
#include <cstdio>
#include <string>

#include "exchange/Requests.h"
#include "exchange/cPrbr.h"
#include "exchange/prbr32.h"
#include "modules/drivers/tpRk2a.h"
#include "modules/drivers/tpRk2f.h"
#include "modules/drivers/tpRk2h.h"
#include "modules/drivers/tpRk2j.h"
#include "modules/drivers/tpRk2m.h"
#include "modules/drivers/tpRp2a.h"
#include "modules/drivers/tpRp2c.h"
#include "modules/drivers/tpRp2h.h"
#include "modules/drivers/tpRp3a.h"
#include "modules/drivers/tpRp6a.h"
#include "modules/drivers/tpRp8a.h"
#include "modules/drivers/tpRp8h.h"
#include "modules/drivers/tpRs2a.h"
#include "modules/drivers/tpRw4a.h"
#include "modules/drivers/tpRw4j.h"
#include "modules/drivers/tpRw9Unit.h"
#include "modules/drivers/tpRw9a.h"
#include "modules/drivers/tpRw9h.h"
#include "modules/drivers/tpRw9m.h"
#include "modules/drivers/tpRz2c.h"
#include "modules/link/CfgFile.h"
#include "modules/link/tp9171.h"
#include "modules/link/tpUtils.h"
#include "platform/Numbers.h"

namespace prbr32 {

namespace {

constexpr int32_t kFirstBoardLine = 5;
constexpr int32_t kLastLine = 20;
constexpr int kRequestPasses = 3;
// Shunt resistances below this were not measured.
constexpr double kShuntMeasured = 5;

// Lines 5..20 that may send "set" requests.
std::array<bool, kLastLine + 1> SetLines{};

bool OnStatusLine(const TtpRxxx& m) { return m.GetLink() >= 1 && m.GetLink() <= kLastLine; }

// The link and channel of a line; no link when none has the line's board.
// A COM line keeps the channel of the line before it.
struct TLine {
  Ttp9171* Link = nullptr;
  int32_t Channel = 1;
};

class TLineFinder {
 public:
  TLine Find(int32_t line) {
    int32_t board = 1;
    if (line >= kFirstBoardLine) {
      board = (line - 1) / 4;
      channel_ = (line - 1) % 4 + 1;
    } else {
      for (int32_t i = 1; i <= 4; ++i) {
        const auto& l = tp9171::Links[static_cast<size_t>(i)];
        if (l && l->GetComNumber() == line) {
          board = i;
          break;
        }
      }
    }
    const int32_t position = FindLinkByBoard(board);
    return {position == 0 ? nullptr : tp9171::Links[static_cast<size_t>(position)].get(), channel_};
  }

 private:
  int32_t channel_ = 1;
};

// A blank, the model code, `blanks` blanks and the module number.
std::string Prefix(const char* code, int32_t number, int blanks = 5) {
  return " " + std::string(code) + std::string(static_cast<size_t>(blanks), ' ') + std::to_string(number);
}

// What follows the number in a module's "Err 4" line, and the blanks
// between the code and the number there.
struct TErr4 {
  const char* Tail;
  int Blanks = 5;
};

// The status lines of one model: for each module with Link 1..20, an online
// one is measured (`measure`, its result handed to `line`), its line found
// and its line built (`line`, which may measure again); an offline one gets
// its "Err 4" line. The line's channel is selected just before the line is
// sent. A line without a link ends the model's lines.
template <class Unit, class Measure, class Line>
void SendLines(TModelUnit<Unit>& unit, TErr4 err4, Measure measure, Line line) {
  if (!unit.AnyModule(OnStatusLine)) return;
  TLineFinder finder;
  for (int32_t i = 1; i <= unit.Count; ++i) {
    auto& m = *unit.Modules[static_cast<size_t>(i)];
    if (!OnStatusLine(m)) continue;
    const bool online = m.GetOnLine();
    const double measured = online ? measure(m) : 0;
    const TLine target = finder.Find(m.GetLink());
    if (target.Link == nullptr) return;
    const std::string text =
        online ? line(m, i, measured) : Prefix(Unit::kCode, m.GetNumber(), err4.Blanks) + err4.Tail;
    // After the exchanges of the line, which place the module's own channel.
    target.Link->SetChannel(target.Channel);
    target.Link->SendTextMsg(text);
  }
}

// The line of a measured module, or its "Err 5" line after a failed exchange.
template <class Model>
std::string OrErr5(const Model& m, const char* code, const char* err5, const std::string& line) {
  return m.GetStatus() == stFailed ? Prefix(code, m.GetNumber()) + err5 : line;
}

// ---- The models --------------------------------------------------------------

// Rp2a, Rp2h, Rp3a: temperature, resistance and reference value, and what
// the model adds.
template <class Unit, class Extra>
void SendRtdLines(TModelUnit<Unit>& unit, Extra extra) {
  SendLines(
      unit, {"  Err 4"}, [](auto& m) { return m.MeasureTx(); },
      [&](auto& m, int32_t, double t) {
        std::string s = Prefix(Unit::kCode, m.GetNumber());
        AddReal(s, "  ", t);
        AddReal(s, " ", m.GetRx());
        AddReal(s, "   ", m.GetRet100());
        return OrErr5(m, Unit::kCode, "  Err 5", s + extra(m));
      });
}

void SendRp2c() {
  // The group is measured once more once the line is found; the line shows
  // the second reading.
  SendLines(
      tpRp2c, {"  Err 4"}, [](TtpRp2c& m) { return m.MeasureGroup(); },
      [](TtpRp2c& m, int32_t, double) {
        m.MeasureGroup();
        std::string s = "Rp2c " + std::to_string(m.GetNumber()) + " " + std::to_string(m.GetGroup());
        for (int32_t k = 1; k <= 8; ++k) AddReal(s, " ", m.GetGroupTx(k));
        for (int32_t k = 1; k <= 8; ++k) AddReal(s, " ", m.GetGroupRx(k));
        AddReal(s, " ", m.GetRet100());
        return OrErr5(m, "Rp2c", "  Err 5", s);
      });
}

void SendRp6a() {
  SendLines(
      tpRp6a, {"  Err 4"}, [](TtpRp6a& m) { return m.Measure(); },
      [](TtpRp6a& m, int32_t, double u) {
        std::string s = Prefix("Rp6a", m.GetNumber());
        AddReal(s, "  ", u);
        return OrErr5(m, "Rp6a", "  Err 5", s);
      });
}

void SendRp8a() {
  SendLines(
      tpRp8a, {"   Err 4"}, [](TtpRp8a& m) { return m.Measure(); },
      [](TtpRp8a& m, int32_t, double i1) {
        std::string s = Prefix("Rp8a", m.GetNumber());
        AddReal(s, "   ", i1);
        AddReal(s, " ", m.GetCurrent2());
        AddReal(s, " ", m.GetCurrent3());
        for (double r : {m.GetShuntR1(), m.GetShuntR2(), m.GetShuntR3()}) {
          if (r >= kShuntMeasured) AddReal(s, " ", r);
          else s += "     0     ";
        }
        return OrErr5(m, "Rp8a", "   Err 5", s);
      });
}

void SendRp8h() {
  SendLines(
      tpRp8h, {"   Err 4"}, [](TtpRp8h& m) { return m.Measure(); },
      [](TtpRp8h& m, int32_t, double i1) {
        std::string s = Prefix("Rp8h", m.GetNumber());
        AddReal(s, "  ", i1);
        for (int32_t k = 2; k <= 16; ++k) AddReal(s, " ", m.GetCurrent(k));
        return OrErr5(m, "Rp8h", "   Err 5", s);
      });
}

// The counter models: their line builder reads the module once the line is
// found, and builds the "Err 5" form itself.
template <class Unit>
void SendCounterLines(TModelUnit<Unit>& unit) {
  SendLines(
      unit, {"   Err 4", 4}, [](auto&) { return 0.0; },
      [&](auto&, int32_t i, double) {
        unit.FormatLine(i);
        return unit.LineHead + unit.LineTail;
      });
}

template <class Unit>
void SendPortLines(TModelUnit<Unit>& unit) {
  SendLines(
      unit, {"    Err 4"}, [](auto& m) { return static_cast<double>(m.ReadPorts()); },
      [](auto& m, int32_t, double) {
        std::string s = Prefix(Unit::kCode, m.GetNumber()) + "   ";
        for (size_t k = 0; k < 4; ++k) s += (k == 0 ? "$" : "  $") + ByteToHex(m.Ports()[k]);
        return OrErr5(m, Unit::kCode, "    Err 5", s);
      });
}

template <class Unit>
void SendSetterLines(TModelUnit<Unit>& unit) {
  SendLines(
      unit, {"   Err 4"}, [](auto&) { return 0.0; },
      [](auto& m, int32_t, double) {
        const std::string s = Prefix(Unit::kCode, m.GetNumber()) + "   " + FixedText(m.GetValue(), 9, 5) + "   " +
                              std::to_string((m.GetMode() & 0x7F) + 1);
        return OrErr5(m, Unit::kCode, "  Err 5", s);
      });
}

template <class Unit>
void SendGeneratorLines(TModelUnit<Unit>& unit) {
  SendLines(
      unit, {"    Err 4"}, [](auto& m) { return m.ProgramRefused ? 0.0 : static_cast<double>(m.ReadCount()); },
      [](auto& m, int32_t, double result) {
        std::string s = Prefix(Unit::kCode, m.GetNumber());
        if (m.ProgramRefused) return s + " " + kRefusedTail;
        if (result != 0) {
          s += std::string("    ") + "   0    " + "    " + "   0    " + "    " + "   0    ";
        } else {
          const double n = m.GetCount(), interval = m.GetInterval();
          s += "    " + FixedText(n, 10, 3) + "    " + FixedText(interval / 1e6, 10, 3) + "    " +
               FixedText(PerSecond(n, interval), 10, 5);
        }
        return OrErr5(m, Unit::kCode, "  Err 5", s);
      });
}

// A request read from a line: carried out unless it is a "set" request from
// a line that may not send them; handed to the active component either way.
void CarryOut(int32_t line, const std::string& text) {
  const std::string verb = RequestVerb(text);
  if (verb != "get" && verb != "set") return;
  const bool allowed = verb == "get" || LineAcceptsSet(line);
  if (allowed) ExecRequest(text);
  cPrbr::LineRequest(line, text, allowed);
}

}  // namespace

void SendStatusLines(TDriverUnit& unit) {
  const auto is = [&](const TDriverUnit& u) { return &unit == &u; };
  if (is(tpRp2a)) SendRtdLines(tpRp2a, [](TtpRp2a&) { return std::string(); });
  else if (is(tpRp2c)) SendRp2c();
  else if (is(tpRp2h)) {
    SendRtdLines(tpRp2h, [](TtpRp2h& m) { return "  " + Real73(m.GetCurrent()) + "  " + Real73(m.GetShuntR()); });
  } else if (is(tpRp3a)) {
    SendRtdLines(tpRp3a, [](TtpRp3a& m) { return "  " + Real73(m.GetT3()) + " " + Real73(m.GetU(3)); });
  } else if (is(tpRp6a)) SendRp6a();
  else if (is(tpRp8a)) SendRp8a();
  else if (is(tpRp8h)) SendRp8h();
  else if (is(tpRk2a)) SendCounterLines(tpRk2a);
  else if (is(tpRk2f)) SendCounterLines(tpRk2f);
  else if (is(tpRk2h)) SendCounterLines(tpRk2h);
  else if (is(tpRk2j)) SendCounterLines(tpRk2j);
  else if (is(tpRk2m)) SendCounterLines(tpRk2m);
  else if (is(tpRs2a)) SendPortLines(tpRs2a);
  else if (is(tpRz2c)) SendPortLines(tpRz2c);
  else if (is(tpRw4a)) SendSetterLines(tpRw4a);
  else if (is(tpRw4j)) SendSetterLines(tpRw4j);
  else if (is(tpRw9a)) SendGeneratorLines(tpRw9a);
  else if (is(tpRw9h)) SendGeneratorLines(tpRw9h);
  else if (is(tpRw9m)) SendGeneratorLines(tpRw9m);
}

void ReadLineRequests(TDriverUnit& unit) {
  for (int pass = 0; pass < kRequestPasses; ++pass) {
    for (int32_t i = 1; i <= unit.GetCount(); ++i) {
      const int32_t line = unit.Module(i).GetLink();
      if (line > kLastLine) continue;
      // Lines 1..4 have board number 0, which no link has.
      const int32_t position = FindLinkByBoard((line - 1) / 4);
      if (position == 0) continue;
      Ttp9171& link = *tp9171::Links[static_cast<size_t>(position)];
      // A newer board passes no byte of a text message: a poll there could
      // only wait for its time-out.
      if (link.IsBoardOpen() && link.NewBoard) continue;
      // The request is taken from the line it is allowed or refused for.
      link.SetChannel((line - 1) % 4 + 1);
      const std::string text = link.RecvTextMsg();
      if (!text.empty()) CarryOut(line, text);
      else if (!link.GetErrorText().empty()) LogMsg("??? " + link.GetErrorText());
    }
  }
}

void LoadLineSettings() {
  SetLines.fill(false);
  TCfgFile f;
  if (!f.Open(kLineSetFile)) return;
  for (std::string word = ReadCfgWord(f); !word.empty(); word = ReadCfgWord(f)) {
    const std::optional<int32_t> line = platform::ParseInt(word);
    if (line && *line >= kFirstBoardLine && *line <= kLastLine) SetLines[static_cast<size_t>(*line)] = true;
    else std::fprintf(stderr, "%s%s: не линия платы 5..20: %s\n", CfgPath.c_str(), kLineSetFile, word.c_str());
  }
}

bool LineAcceptsSet(int32_t line) { return line >= kFirstBoardLine && line <= kLastLine && SetLines[static_cast<size_t>(line)]; }

}  // namespace prbr32
