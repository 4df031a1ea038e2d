#include "modules/drivers/tpRk2f.h"

#include <algorithm>
#include <cmath>

#include "modules/drivers/tpRkunits.h"
#include "platform/Numbers.h"

namespace {

constexpr double kTickLow = 0.5;
constexpr double kTickHigh = 0.6;

// Relay 1 off and on again: the flow meter starts a measurement.
void PulseRelay1(TtpRk2f& m) {
  m.SetRele1(0);
  m.WriteOutputs();
  m.SetRele1(1);
  m.WriteOutputs();
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A counter word of a line: "$" and hexadecimal digits (or a decimal
// number), its 32-bit pattern.
std::optional<uint32_t> CounterWord(const std::string& word) {
  if (word.empty()) return std::nullopt;
  const std::optional<int32_t> value = platform::ParseInt(word);
  if (!value) return std::nullopt;
  return static_cast<uint32_t>(*value);
}

}  // namespace

TtpRk2f::TtpRk2f() {
  SetDescription("Модуль измерение частоты по двум каналам (ЛАМ-Rk2f)");
  SetHighLimit(35000);
  SetLowLimit(1);
}

const std::vector<std::string> TRk2fUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rk2f",
    ";Ультрозвуковой расходомер",
    ";Модуль Номер COM Link Адрес  Кварц,кГц",
    "; Rk2f    1    5   23    2   7374.7253",
};

TRk2fUnit::Columns TRk2fUnit::ReadColumns(TCfgFile& f) { return {f.ReadReal()}; }

void TRk2fUnit::AfterOpen(Model& m) {
  m.WriteOutputs();
  m.WriteDelit(0.0, 0.0);
}

void TRk2fUnit::FormatLine(Model& m, TLineHalves& line) {
  FormatTwoChannelLine(m, kCode, TTwoChannelForm::Flow, line);
}

void TRk2fUnit::ReportLines(TModelUnit<TRk2fUnit>& unit, TAnswerSink& sink) {
  AnswerPass(unit, sink, [&](int32_t i, Model& m) {
    m.Step = m.Step + 1 > 3 ? 1 : m.Step + 1;
    switch (m.Step) {
      case 0:
        PulseRelay1(m);
        return false;
      case 1:
        unit.FormatLine(i);
        m.Snapshot = unit.LineHead + unit.LineTail;
        return false;
      case 2:
        return false;
      default: {
        unit.FormatLine(i);
        const std::string head = unit.LineHead, tail = unit.LineTail;
        PulseRelay1(m);
        if (Lower(GetWord(head, 3)) == "err") {
          // The relay's setter cleared the status of the failed read.
          m.SetStatus(stFailed);
          sink.ReportLine(AnswerErrorLine(kCode, m.GetNumber(), stFailed));
          return false;
        }
        sink.ReportLine(FlowReport(m, m.Snapshot, head, tail));
        return true;
      }
    }
  });
}

void TRk2fUnit::GetMem(int32_t Position, const std::string& Name, TAnswerSink& sink) {
  ::GetMem(tpRk2f, Position, Name, sink);
}

std::string TRk2fUnit::FlowReport(Model& m, const std::string& Old, const std::string& H, const std::string& T) {
  if (Old.empty()) return {};
  const std::string now = H + T;
  const std::optional<uint32_t> a0 = CounterWord(GetWord(Old, 3)), t0 = CounterWord(GetWord(Old, 4));
  if (GetWord(Old, 1) != kCode || !a0 || !t0) return {};
  const std::string model = GetWord(now, 1), number = GetWord(now, 2);
  const std::optional<uint32_t> a1 = CounterWord(GetWord(now, 3)), t1 = CounterWord(GetWord(now, 4));
  const std::optional<double> tick = platform::ParseReal(GetWord(now, 5), '.');
  const std::optional<int32_t> k = platform::ParseInt(GetWord(now, 8));
  if (model != kCode || number.empty() || !platform::ParseInt(number) || !a1 || !t1 || !tick || !k) return {};
  if (*tick < kTickLow || *tick > kTickHigh) return {};
  const std::string qz = GetWord(now, 11);

  // The counters pass their top and go on counting: unsigned differences.
  const uint32_t dP = *a1 - *a0, dT = *t1 - *t0;
  const double period = dP > 0 ? dT * *tick / dP : -1;
  double d = (m.PrevT1 > 0 ? period - m.PrevT1 : period) * 1000;
  if (*k == 0) d = -d;
  else if (*k != 1) d = std::fabs(d);
  const std::string change =
      (d < 0 ? "-" : "") + platform::FormatFixed((std::fabs(d) + std::fabs(m.PrevDT1)) / 2, 6, '.');
  m.PrevT1 = period;
  m.PrevDT1 = d;
  return CommaToDot(model + " " + number + " T1=" + platform::FormatFixed(period, 6, '.') + "  dT1=" + change +
                    "  QZ=" + qz);
}

std::string TRk2fUnit::GetWord(std::string_view S, int32_t N) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!S.empty() && blank(S.front())) S.remove_prefix(1);
  while (!S.empty() && blank(S.back())) S.remove_suffix(1);
  for (int32_t k = 1;; ++k) {
    const size_t end = std::min(S.find(' '), S.size());
    if (k >= N) return std::string(S.substr(0, end));
    if (end == S.size()) return {};
    S.remove_prefix(end);
    while (!S.empty() && S.front() == ' ') S.remove_prefix(1);
  }
}

std::string TRk2fUnit::DotToComma(std::string S) {
  std::replace(S.begin(), S.end(), '.', ',');
  return S;
}

std::string TRk2fUnit::CommaToDot(std::string S) {
  std::replace(S.begin(), S.end(), ',', '.');
  return S;
}

template class TModelUnit<TRk2fUnit>;
TModelUnit<TRk2fUnit> tpRk2f;
