#include "modules/drivers/tpRw9a.h"

#include "modules/drivers/ModelUnitImpl.h"

TtpRw9a::TtpRw9a() { SetDescription("Модуль задатчика частоты и интервала (ЛАМ-Rw9a)"); }

const std::vector<std::string> TRw9aUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rw9a ",
    ";Задатчик частоты и интервала ",
    ";Модуль Номер COM Link Адрес Кварц,кГц Частота,Гц Интервал,сек. Направление (0-Назад 1-Вперед 2-Перекл.)",
    "; Rw9a    1    5   8    8    7374.6110   100.0       20.0            2",
};

template class TModelUnit<TRw9aUnit>;
TModelUnit<TRw9aUnit> tpRw9a;
