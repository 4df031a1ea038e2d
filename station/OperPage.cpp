// "Оперативные данные": the operator's overview. So far the sampler panel.
#include <QGridLayout>
#include <QLabel>

#include "station/Panels.h"
#include "station/UQen.h"

namespace {

// Lime shows the sampler on, and green shows it off.
const QColor clLime(0x00, 0xFF, 0x00);
const QColor clGreen(0x00, 0x80, 0x00);

}  // namespace

void TFQen::BuildOperPage() {
  PanelProba = station::NewPanel(QStringLiteral("Проба"));
  station::SetPanelColor(PanelProba, clGreen);
  auto* page = new QGridLayout(TabSheet1);
  page->addWidget(PanelProba, 0, 0);
  page->setRowStretch(1, 1);
  page->setColumnStretch(1, 1);
}

void TFQen::ShowProba(int On) {
  // A value other than 0 or 1 leaves the colour as it is.
  if (On == 1) station::SetPanelColor(PanelProba, clLime);
  if (On == 0) station::SetPanelColor(PanelProba, clGreen);
}
