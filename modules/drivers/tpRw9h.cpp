#include "modules/drivers/tpRw9h.h"

#include "modules/drivers/ModelUnitImpl.h"

TtpRw9h::TtpRw9h() { SetDescription("Модуль задатчика частоты и интервала (ЛАМ-Rw9h)"); }

const std::vector<std::string> TRw9hUnit::kDefaultCfg = {
    ";Настройка модулей типа ЛАМ-Rw9h ",
    ";Задатчик частоты и интервала ",
    ";Модуль Номер COM Link Адрес Кварц,кГц Частота,Гц Интервал,сек. Направление (0-Назад 1-Вперед 2-Перекл.)",
    "; Rw9h    1    5   8    8    7374.6110   100.0       20.0            2",
};

template class TModelUnit<TRw9hUnit>;
TModelUnit<TRw9hUnit> tpRw9h;
