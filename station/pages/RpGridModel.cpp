#include "station/pages/RpGridModel.h"

#include <algorithm>

#include "engine/QenCalcA.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"

namespace station {

RpGridModel::RpGridModel(const TQenCalcA& Engine, const platform::TStringList& PeriodNames, QObject* Parent)
    : TGridModel(Parent), engine_(Engine), periodNames_(PeriodNames) {
  SetShape(3, 15, 2, 1);
}

void RpGridModel::SetSection(int Section) {
  section_ = Section;
  CellsChanged();
}

void RpGridModel::SetPage(int Page) {
  page_ = Page;
  CellsChanged();
}

void RpGridModel::SetDevice(int Device) {
  device_ = Device;
  CellsChanged();
}

int RpGridModel::LastPage() const { return std::max(engine_.GetCntRepData(section_) - 1, 0); }

QString RpGridModel::Cell(int Col, int Row) const {
  static const char* const captions[] = {"Дата",      "Время",  "t,°C",   "P,МПа",   "Nu,сСт",
                                         "Dсикн,кг/м3", "D20,кг/м3", "Qv,м3/ч", "Qm,т/ч", "V,м3",
                                         "V20,м3",    "M,т"};
  if (Row == 0) {
    static const char* const heads[] = {"№", "Параметр", "Значение"};
    return Col >= 0 && Col < 3 ? heads[Col] : "";
  }
  if (Col == 0) return QString::number(Row);
  if (Col == 1) {
    if (Row == 1) return section_ < periodNames_.Count() ? QString::fromStdString(periodNames_[section_]) : "";
    // The working time counts seconds in the current and minute rings, hours above.
    if (Row == 14) return section_ < 2 ? "Вр.раб.,с" : "Вр.раб.,ч";
    return captions[Row - 2];
  }
  switch (Row) {
    case 1: return "Стр. " + QString::number(page_);
    // A slot never written has no time.
    case 2:
      if (!engine_.RepSlotWritten(section_, page_)) return {};
      return QString::fromStdString(platform::FormatDate(engine_.GetRepDT(section_, page_)));
    case 3:
      if (!engine_.RepSlotWritten(section_, page_)) return {};
      return QString::fromStdString(platform::FormatTime(engine_.GetRepDT(section_, page_)));
    default:
      return QString::fromStdString(platform::FormatFixed(engine_.GetRepData(device_, section_, page_, Row - 4), 3,
                                                          platform::SystemDecimalSeparator()));
  }
}

}  // namespace station
