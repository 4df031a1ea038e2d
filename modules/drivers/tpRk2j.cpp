#include "modules/drivers/tpRk2j.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "modules/drivers/tpRkunits.h"
#include "platform/Numbers.h"

namespace {

constexpr size_t kBlockBytes = 18;
constexpr size_t kFirstCount = 3;
constexpr uint32_t kCountMask = 0xFFFFFF;
// A period near one second (in µs) measures the quartz.
constexpr double kQzLow = 900000;
constexpr double kQzHigh = 1100000;

// Fixed point with the system's decimal separator, right-aligned.
std::string Fixed(double value, int width, int decimals) {
  std::string text = platform::FormatFixed(value, decimals, platform::SystemDecimalSeparator());
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

std::string Value8(const char* tag, double value) { return std::string(" ") + tag + "=" + Fixed(value, 8, 4); }
std::string Value10(const char* tag, double value) { return std::string(" ") + tag + "=" + Fixed(value, 10, 3); }

// The block's values once its contents changed since the last pass, else
// zeros.
TQBlock NewBlock(const std::string& text, std::string& last, double tick) {
  if (text == last) return {};
  last = text;
  return TRk2jUnit::ParseQBlock(text, tick);
}

std::string QzText(const char* tag, double ta, double tick) {
  if (!(ta > kQzLow && ta < kQzHigh)) return {};
  return Value8(tag, 4000 / ((1000000 / ta) * tick));
}

}  // namespace

TtpRk2j::TtpRk2j() {
  SetDescription("Модуль измерение частоты по двум каналам (ЛАМ-Rk2j)");
  SetHighLimit(35000);
  SetLowLimit(1);
}

// The column header and the example name the eleven columns the loader
// reads, as tpRk2h.cfg does.
const std::vector<std::string> TRk2jUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rk2j",
    ";Измерение Q-фактора по двум каналам",
    ";Модуль Номер COM Link Адрес  Кварц,кГц  OUT1 OUT2 Rele1 Rele2 Делит.1 Делит.2",
    "; Rk2j    1    5   22    2   7374.7253     1    1     1     1  2.0000 65535.9999",
};

void TRk2jUnit::FormatLine(Model& m, TLineHalves& line) {
  FormatTwoChannelLine(m, kCode, TTwoChannelForm::Full, line);
}

void TRk2jUnit::ReportLines(TModelUnit<TRk2jUnit>& unit, TAnswerSink& sink) {
  AnswerPass(unit, sink, [&](int32_t i, Model& m) {
    MemLine(unit, i, "mem1");
    const std::string head = unit.LineHead + " ";
    const std::string mem1 = unit.LineTail;
    if (m.GetStatus() != stFailed) MemLine(unit, i, "mem2");
    // A block that could not be read is not news: the kept texts stay.
    if (m.GetStatus() == stFailed) {
      sink.ReportLine(CounterFailureHead(kCode, m.GetNumber()) + " ");
      return true;
    }
    const double tick = m.GetTickPeriod();
    const TQBlock b1 = NewBlock(mem1, m.LastMem1, tick);
    const TQBlock b2 = NewBlock(unit.LineTail, m.LastMem2, tick);
    const std::string qz = QzText("QZ1", b1.TA, tick) + QzText("QZ2", b2.TA, tick);
    if (b1.Q != 0 || b2.Q != 0 || !qz.empty()) {
      sink.ReportLine(head + Value8("tauA1", b1.TauA) + Value8("tauB1", b1.TauB) + Value8("Q1", b1.Q) +
                      Value8("tauA2", b2.TauA) + Value8("tauB2", b2.TauB) + Value8("Q2", b2.Q) + qz);
    } else {
      sink.ReportLine(head + "  Err 6");
    }
    return true;
  });
}

void TRk2jUnit::GetMem(int32_t Position, const std::string& Name, TAnswerSink& sink) {
  GetBlock(tpRk2j, Position, sink, [&]() -> std::optional<std::string> {
    MemLine(tpRk2j, Position, Name);
    const std::string head = tpRk2j.LineHead + " ";
    const TQBlock b = ParseQBlock(tpRk2j.LineTail, tpRk2j.Modules[static_cast<size_t>(Position)]->GetTickPeriod());
    const char* const tags1[] = {"TA1", "TB1", "tauA1", "tauB1", "Q1"};
    const char* const tags2[] = {"TA2", "TB2", "tauA2", "tauB2", "Q2"};
    const char* const* tags = Name == "mem1" ? tags1 : Name == "mem2" ? tags2 : nullptr;
    if (tags == nullptr) return std::nullopt;
    return head + Value10(tags[0], b.TA) + Value10(tags[1], b.TB) + Value8(tags[2], b.TauA) +
           Value8(tags[3], b.TauB) + Value8(tags[4], b.Q);
  });
}

TQBlock TRk2jUnit::ParseQBlock(const std::string& Text, double Tick) {
  std::string_view block(Text);
  while (!block.empty() && static_cast<unsigned char>(block.front()) <= ' ') block.remove_prefix(1);
  if (block.size() != kBlockBytes || block.front() != '\\') return {};
  std::array<uint32_t, 5> counts{};
  for (size_t k = 0; k < counts.size(); ++k) {
    const auto* p = reinterpret_cast<const uint8_t*>(block.data() + kFirstCount + 3 * k);
    counts[k] = p[0] | p[1] << 8 | p[2] << 16;
  }
  std::array<uint32_t, 4> d{};
  for (size_t k = 0; k < d.size(); ++k) d[k] = (counts[k + 1] - counts[k]) & kCountMask;
  std::sort(d.begin(), d.end());
  TQBlock b;
  b.TA = (d[3] + d[1]) * Tick * 3;
  b.TB = (d[2] + d[0]) * Tick * 3;
  // The decay times of the two longest differences.
  b.TauA = d[3] * Tick / 1000000 / 1536 * 1000000 * 3;
  b.TauB = d[2] * Tick / 1000000 / 1536 * 1000000 * 3;
  b.Q = QFactor(b.TauA, b.TauB);
  return b;
}

double TRk2jUnit::QFactor(double X, double Y) {
  if (X == 0 || Y == 0) return 0;
  const double a = std::sqrt(X / Y), b = std::sqrt(Y / X);
  if (a == b) return 0;
  return 1 / (a - b);
}

template class TModelUnit<TRk2jUnit>;
TModelUnit<TRk2jUnit> tpRk2j;
