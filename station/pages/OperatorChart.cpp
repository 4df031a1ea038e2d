#include "station/pages/OperatorChart.h"

#include <QAbstractAxis>

#include "controls/ChartNumbers.h"
#include "platform/Numbers.h"

namespace station {

OperatorChart::OperatorChart() {
  // Axes then write their labels only in formats with a precision ("%.6g").
  setLocale(ChartNumberLocale(platform::SystemDecimalSeparator()));
  setLocalizeNumbers(true);
}

void OperatorChart::Set3D(bool On) {
  view3D_ = On;
  setDropShadowEnabled(On);
}

void OperatorChart::SetAxesVisible(bool On) {
  for (QAbstractAxis* axis : axes()) axis->setVisible(On);
}

bool OperatorChart::AxesVisible() const {
  const QList<QAbstractAxis*> all = axes();
  return !all.isEmpty() && all.front()->isVisible();
}

}  // namespace station
