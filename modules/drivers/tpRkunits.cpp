#include "modules/drivers/tpRkunits.h"

#include "modules/drivers/tpRkunit.h"
#include "modules/link/tpUtils.h"

std::string CounterFailureHead(const char* code, int32_t number) {
  return " " + LineStart(code, "    ", number) + "   Err 5";
}

void FormatTwoChannelLine(TtpRkhh& m, const char* code, TTwoChannelForm form, TLineHalves& line) {
  if (!m.GetOnLine()) return;
  // The flow line shows no ЭМС counters: they are not read for it.
  const bool flow = form == TTwoChannelForm::Flow;
  const bool read =
      m.ReadInputs() >= 0 && m.ReadFrequency1() >= 0 && m.ReadFrequency2() >= 0 && (flow || m.ReadEms() >= 0);
  if (!read) {
    m.SetStatus(stFailed);
    line.LineHead = CounterFailureHead(code, m.GetNumber());
    line.LineTail.clear();
    return;
  }
  m.SetStatus(stOk);
  const char mark = form == TTwoChannelForm::NoMark ? ' ' : '$';
  line.LineHead = LineStart(code, " ", m.GetNumber()) + " " + Hex8(m.GetPulses1(), mark) + " " +
                  Hex8(m.GetTime1(), mark) + " " + FixedText(m.GetTickPeriod(), 10, 5) + "  " +
                  Hex8(m.GetPulses2(), mark) + " " + Hex8(m.GetTime2(), mark);
  std::string& tail = line.LineTail;
  tail = " " + FlagDigit(m.GetK1()) + " " + FlagDigit(m.GetK2()) + "  " + FixedText(m.GetFrequency1(), 9, 4) + "  " +
         FixedText(m.GetQuartzEstimate(), 10, 5) + "       ";
  if (!flow) tail += FlagDigit(m.GetOut1()) + "    " + FlagDigit(m.GetOut2()) + "     ";
  tail += FlagDigit(m.GetRele1()) + " " + FlagDigit(m.GetRele2()) + " " + FixedText(m.GetFrequency2(), 9, 4);
  if (!flow) tail += "  " + Hex8(m.GetEms1(), mark) + "  " + Hex8(m.GetEms2(), mark);
}

const TFileLines TCounterUnitBase::kDataLines = {nullptr, nullptr, "  Err 4"};
const TFileLines TCounterUnitBase::kLogLines = {nullptr, nullptr, "   Err 4"};

TOutputUnitBase::Columns TOutputUnitBase::ReadColumns(TCfgFile& f) {
  Columns c{};
  c.Quartz = f.ReadReal();
  c.Out1 = f.ReadInt();
  c.Out2 = f.ReadInt();
  c.Rele1 = f.ReadInt();
  c.Rele2 = f.ReadInt();
  return c;
}

void TOutputUnitBase::ApplyColumns(TtpRkbase& m, const Columns& c) {
  m.SetQuartz(c.Quartz);
  m.SetOut1(c.Out1);
  m.SetOut2(c.Out2);
  m.SetRele1(c.Rele1);
  m.SetRele2(c.Rele2);
}

TDividerUnitBase::Columns TDividerUnitBase::ReadColumns(TCfgFile& f) {
  const TOutputUnitBase::Columns outputs = TOutputUnitBase::ReadColumns(f);
  const double delit1 = f.ReadReal();
  return {outputs, delit1, f.ReadReal()};
}

void TDividerUnitBase::ApplyColumns(TtpRkhh& m, const Columns& c) {
  TOutputUnitBase::ApplyColumns(m, c);
  m.SetDelit1(c.Delit1);
  m.SetDelit2(c.Delit2);
}

void TDividerUnitBase::AfterOpen(TtpRkhh& m) {
  m.WriteOutputs();
  m.WriteDelit(m.GetDelit1(), m.GetDelit2());
}

int32_t MemBlock(std::string_view name) {
  if (name == "mem2") return 2;
  if (name != "mem1") SignalBeep();
  return 1;
}
