#include "modules/drivers/tpRw4a.h"

#include "modules/drivers/ModelUnitImpl.h"

TtpRw4a::TtpRw4a() {
  SetDescription("Модуль задатчика тока и напряжения (ЛАМ-Rw4a)");
  SetHighLimit(24);
  SetLowLimit(0);
}

const std::vector<std::string> TRw4aUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rw4a                  мВ       мА      мА      мА",
    ";Задатчик тока или напряжения                   0..5000   4..20   0..20   0..24  CLEAR ",
    ";Модуль  Номер  COM  Link  Адрес  мА/мВ   Режим   1         2       3      4       5 )",
    "; Rw4a     1     5     8     9    10.000    4",
};

template class TModelUnit<TRw4aUnit>;
TModelUnit<TRw4aUnit> tpRw4a;
