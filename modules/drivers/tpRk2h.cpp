#include "modules/drivers/tpRk2h.h"

#include "modules/drivers/tpRkunits.h"

TtpRk2h::TtpRk2h() {
  SetDescription("Модуль измерение частоты по двум каналам (ЛАМ-Rk2h)");
  SetHighLimit(35000);
  SetLowLimit(1);
}

const std::vector<std::string> TRk2hUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rk2h",
    ";Измерение частоты по двум каналам.     (    1-Вкл. 0-Выкл.   )(0.0-выкл. <2.0-вкл.)",
    ";Модуль Номер COM Link Адрес  Кварц,кГц  OUT1 OUT2 Rele1 Rele2 Делит.1 Делит.2",
    "; Rk2h    1    5   22    2   7374.7253     1    1     1     1  2.0000 65535.9999",
};

void TRk2hUnit::FormatLine(Model& m, TLineHalves& line) {
  FormatTwoChannelLine(m, kCode, TTwoChannelForm::Full, line);
}

void TRk2hUnit::ReportLines(TModelUnit<TRk2hUnit>& unit, TAnswerSink& sink) {
  AnswerPass(unit, sink, [&](int32_t i, Model& m) {
    unit.FormatLine(i);
    std::string line = unit.LineHead + unit.LineTail;
    for (const char* block : {"mem1", "mem2"}) {
      if (m.GetStatus() == stFailed) break;
      MemLine(unit, i, block);
      line += unit.LineTail;
    }
    // A block that could not be read is no baseline to trust: the whole
    // line fails.
    sink.ReportLine(m.GetStatus() == stFailed ? CounterFailureHead(kCode, m.GetNumber()) : line);
    return true;
  });
}

void TRk2hUnit::GetMem(int32_t Position, const std::string& Name, TAnswerSink& sink) {
  ::GetMem(tpRk2h, Position, Name, sink);
}

template class TModelUnit<TRk2hUnit>;
TModelUnit<TRk2hUnit> tpRk2h;
