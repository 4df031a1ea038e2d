// "Константы": the station's configuration and constants. So far the leading
// instruments and the sampler's batch plans.
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "engine/QenCalcA.h"
#include "platform/Numbers.h"
#include "station/Panels.h"
#include "station/UQen.h"

namespace {

// An up-down of the positions 0 and 1 (instrument A and B).
QSpinBox* NewUpDown() {
  auto* upDown = new QSpinBox;
  upDown->setRange(0, 1);
  return upDown;
}

void ShowPosition(QSpinBox* upDown, QLabel* panel, int position) {
  upDown->setValue(position);
  panel->setText(upDown->value() != 0 ? QStringLiteral("B") : QStringLiteral("A"));
}

QString Plan(double value) {
  return QString::fromStdString(platform::FormatFixed(value, 0, platform::SystemDecimalSeparator()));
}

}  // namespace

void TFQen::BuildConstPage() {
  PlotnomerUpDown = NewUpDown();
  PlotnomerPanel = station::NewPanel(QStringLiteral("A"));
  ViskozimetrUpDown = NewUpDown();
  ViskozimetrPanel = station::NewPanel(QStringLiteral("A"));
  SledSmenEdit = new QLineEdit;
  TekSmenEdit = new QLineEdit;
  SledSmenEdit->setReadOnly(true);
  TekSmenEdit->setReadOnly(true);

  auto* page = new QGridLayout(TabSheet3);
  page->addWidget(new QLabel(QStringLiteral("Ведущ.плотн.")), 0, 0);
  page->addWidget(PlotnomerPanel, 0, 1);
  page->addWidget(PlotnomerUpDown, 0, 2);
  page->addWidget(new QLabel(QStringLiteral("Ведущ.виск.")), 1, 0);
  page->addWidget(ViskozimetrPanel, 1, 1);
  page->addWidget(ViskozimetrUpDown, 1, 2);
  page->addWidget(new QLabel(QStringLiteral("След.смена")), 2, 0);
  page->addWidget(SledSmenEdit, 2, 1, 1, 2);
  page->addWidget(new QLabel(QStringLiteral("Текущ.смена")), 3, 0);
  page->addWidget(TekSmenEdit, 3, 1, 1, 2);
  page->setRowStretch(4, 1);
  page->setColumnStretch(3, 1);
}

void TFQen::ShowLeader(int Code) {
  if (Code == 22) ShowPosition(PlotnomerUpDown, PlotnomerPanel, QenCalc1->GetCstSum(22));
  if (Code == 23) ShowPosition(ViskozimetrUpDown, ViskozimetrPanel, QenCalc1->GetCstSum(23));
}

void TFQen::ShowSmenPlans() {
  SledSmenEdit->setText(Plan(QenCalc1->GetCstPrb(0)));
  TekSmenEdit->setText(Plan(QenCalc1->GetCstPrb(1)));
}
