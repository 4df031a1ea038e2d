#include "modules/drivers/tpRk2m.h"

#include "modules/drivers/tpRkunits.h"

TtpRk2m::TtpRk2m() {
  SetDescription("Виртуальный модуль для работы с FLASH-памятью (ЛАМ-Rk2m)");
  SetHighLimit(35000);
  SetLowLimit(1);
}

const std::vector<std::string> TRk2mUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rk2m",
    ";Виртуальный модуль для работы с FLASH-памятью (ЛАМ-Rk2m)",
    ";Модуль Номер COM Link Адрес  Кварц,кГц  OUT1 OUT2 Rele1 Rele2 Делит.1 Делит.2",
    "; Rk2m    1    5   22    2   7374.7253     1    1     1     1  2.0000 65535.9999",
};

void TRk2mUnit::FormatLine(Model& m, TLineHalves& line) {
  FormatTwoChannelLine(m, kCode, TTwoChannelForm::NoMark, line);
}

void TRk2mUnit::GetMem(int32_t Position, const std::string& Name, TAnswerSink& sink) {
  ::GetMem(tpRk2m, Position, Name, sink);
}

void TRk2mUnit::GetFlash(int32_t Position, const std::string& Text, TAnswerSink& sink) {
  GetBlock(tpRk2m, Position, sink, [&]() -> std::optional<std::string> {
    BlockLine(tpRk2m, Position, [&](Model& m, std::string& result) { return m.ReadFlash(Text, result); });
    return tpRk2m.LineHead + tpRk2m.LineTail;
  });
}

template class TModelUnit<TRk2mUnit>;
TModelUnit<TRk2mUnit> tpRk2m;
