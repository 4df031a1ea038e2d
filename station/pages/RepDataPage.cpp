#include "station/pages/RepDataPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "controls/NewGrids.h"
#include "station/pages/RpGridModel.h"

namespace station {

namespace {

constexpr int kRows = 15;  // the head and the slot's 14 lines

}  // namespace

RepDataPage::RepDataPage(const TQenCalcA& Engine, const platform::TStringList& PeriodNames, QWidget* Parent)
    : QWidget(Parent) {
  Model = new RpGridModel(Engine, PeriodNames, this);
  RpGrid = new TNewStrGrid;
  RpGrid->SetModel(Model);
  RpGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  RpGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Every row shows: the page scrolls rather than the grid.
  RpGrid->SetMinShownRows(kRows);
  RpGrid->OnResize = [this](QObject*) {
    RpGrid->FitRows(kRows);
    RpGrid->FitColumns({10, 45, 45});
  };
  RazdGridUpDown = new QSpinBox;
  RazdGridUpDown->setRange(0, 6);
  PageUpDown = new QSpinBox;
  PageUpDown->setRange(0, Model->LastPage());
  ComboGridPribor = new QComboBox;
  // As wide as its longest line, in the font it has.
  ComboGridPribor->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  GrdPrtButton = new QPushButton("Печать");

  auto* page = new QGridLayout(this);
  page->addWidget(RpGrid, 0, 0, 8, 1);
  page->addWidget(new QLabel("Прибор"), 0, 1);
  page->addWidget(ComboGridPribor, 1, 1);
  page->addWidget(new QLabel("Раздел"), 2, 1);
  page->addWidget(RazdGridUpDown, 3, 1);
  page->addWidget(new QLabel("Страница"), 4, 1);
  page->addWidget(PageUpDown, 5, 1);
  page->setRowStretch(6, 1);
  page->addWidget(GrdPrtButton, 7, 1);
  page->setColumnStretch(0, 1);

  connect(RazdGridUpDown, &QSpinBox::valueChanged, this, &RepDataPage::RazdGridUpDownClick);
  connect(PageUpDown, &QSpinBox::valueChanged, this, &RepDataPage::PageUpDownClick);
  connect(ComboGridPribor, &QComboBox::currentIndexChanged, this, &RepDataPage::ComboGridPriborChange);
}

void RepDataPage::SetUp(int CntLines) {
  const QSignalBlocker block(ComboGridPribor);
  ComboGridPribor->clear();
  ComboGridPribor->addItem("Суммарн.");
  for (int line = 1; line <= CntLines; ++line) ComboGridPribor->addItem("Линия " + QString::number(line));
  ComboGridPribor->setCurrentIndex(0);
  Model->SetDevice(0);
}

// The slot's stamp and values; the captions change only with the section.
void RepDataPage::Refresh() { Model->ColumnsChanged(2, 2); }

void RepDataPage::RazdGridUpDownClick(int Position) {
  Model->SetSection(Position);
  const int last = Model->LastPage();
  if (PageUpDown->value() > last) {
    const QSignalBlocker block(PageUpDown);
    PageUpDown->setValue(last);
    Model->SetPage(last);
  }
  PageUpDown->setMaximum(last);
}

void RepDataPage::PageUpDownClick(int Position) { Model->SetPage(Position); }

void RepDataPage::ComboGridPriborChange(int Index) { Model->SetDevice(std::max(Index, 0)); }

}  // namespace station
