#include "modules/drivers/tpRw9m.h"

#include "modules/drivers/ModelUnitImpl.h"

TtpRw9m::TtpRw9m() { SetDescription("Модуль задатчика частоты и интервала (ЛАМ-Rw9m)"); }

const std::vector<std::string> TRw9mUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rw9m ",
    ";Имитатор датчика вискозиметра",
    ";Модуль Номер COM Адрес Кварц,кГц ",
    "; Rw9m    1    5    8    7374.6110",
};

template class TModelUnit<TRw9mUnit>;
TModelUnit<TRw9mUnit> tpRw9m;
