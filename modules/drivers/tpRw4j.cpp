#include "modules/drivers/tpRw4j.h"

#include "modules/drivers/ModelUnitImpl.h"

TtpRw4j::TtpRw4j() {
  SetDescription("Модуль задатчика тока 4-20 ма по 4 каналам (ЛАМ-Rw4j)");
  SetHighLimit(24);
  SetLowLimit(0);
}

const std::vector<std::string> TRw4jUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rw4j",
    ";Задатчик тока по 4 каналам                    номер канала  сброс модуля  сброс ЦАП",
    ";Модуль  Номер  COM  Link  Адрес    мА    Режим   1,2,3,4         5            6 )",
    "; Rw4j     1     5     8     9    10.000    4",
};

template class TModelUnit<TRw4jUnit>;
TModelUnit<TRw4jUnit> tpRw4j;
