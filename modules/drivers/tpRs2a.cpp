#include "modules/drivers/tpRs2a.h"

#include <algorithm>

#include "modules/drivers/ModelUnitImpl.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next word of the current line; empty at its end.
std::string LineWord(TCfgFile& f) {
  while (!f.Eoln() && IsBlank(f.Peek())) f.Next();
  std::string word;
  for (; !f.Eoln() && !IsBlank(f.Peek()); f.Next()) word += f.Peek();
  return word;
}

// " $0F $F0 $00 $FF" with `gap` before every "$" but the first.
std::string PortsText(const TtpRsxx& m, const char* gap) {
  std::string text = " $" + ByteToHex(m.GetP0());
  for (uint8_t p : {m.GetP1(), m.GetP2(), m.GetP3()}) text += std::string(gap) + "$" + ByteToHex(p);
  return text;
}

}  // namespace

TtpRs2a::TtpRs2a() { SetDescription("Модуль дискретных сигналов для ТПУ (ЛАМ-Rs2a)"); }

const std::vector<std::string> TRs2aUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rs2a",
    ";Ввод/вывод типа \"сухой контакт\"",
    ";Модуль  Номер  COM  Link  Адрес    P0   P1   P2   P3",
    "; Rs2a     1     5     8     6     $FF  $FF  $FF  $FF",
};

const TFileLines TRs2aUnit::kDataLines = {";Модуль номер   P0   P1   P2   P3", "   Err 5", "   Err 4"};

// Words without "$" are not port values; of a port value only its low byte
// counts.
TRs2aUnit::Columns TRs2aUnit::ReadColumns(TCfgFile& f) {
  Columns c{};
  while (c.Count < 4 && !f.Failed()) {
    const std::string word = LineWord(f);
    if (word.empty()) break;
    if (word[0] == '$') c.Ports[static_cast<size_t>(c.Count++)] = static_cast<uint8_t>(f.WordToInt(word) & 0xFF);
  }
  return c;
}

// A line with fewer than four values leaves the other ports as they are.
void TRs2aUnit::ApplyColumns(Model& m, const Columns& c) {
  std::array<uint8_t, 4> ports = m.Ports();
  std::copy_n(c.Ports.begin(), c.Count, ports.begin());
  m.SetPorts(ports);
  m.PortsConfigured = c.Count > 0;
}

void TRs2aUnit::AfterOpen(Model& m) {
  if (m.PortsConfigured) m.WritePorts();
}

std::string TRs2aUnit::AnswerLine(const Model& m) { return LineStart(kCode, " ", m.GetNumber()) + PortsText(m, " "); }

std::string TRs2aUnit::DataLine(const Model& m) {
  return DataPrefix(kCode, m.GetNumber()) + "   " + PortsText(m, "  ");
}

template class TModelUnit<TRs2aUnit>;
TModelUnit<TRs2aUnit> tpRs2a;
