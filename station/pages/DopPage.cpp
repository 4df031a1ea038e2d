#include "station/pages/DopPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>
#include <mutex>

#include "engine/QenCalcA.h"
#include "exchange/FelLam.h"

namespace station {

namespace {

constexpr int kFileCol = 1;
constexpr int kArchiveRow = 4;  // the summary-report archive
constexpr int kAllDataRow = 5;  // the all-data file

const std::array<const char*, 6> kKinds = {"Вид файла",      "Файлы настройки", "Минутные тренды",
                                           "Отчеты для БД", "Сводные отчеты",  "Все данные"};

enum TActKind { kRefreshList, kReInit };

}  // namespace

// ---- PathGridModel -------------------------------------------------------------------------------

PathGridModel::PathGridModel(TQenCalcA& Engine, std::function<TRights()> Rights, QObject* Parent)
    : TGridModel(Parent), engine_(Engine), rights_(std::move(Rights)) {
  SetShape(2, 6, 1, 1);
}

QString PathGridModel::Cell(int Col, int Row) const {
  if (Col == 0) return QString::fromUtf8(kKinds[static_cast<std::size_t>(Row)]);
  if (Row == 0) return QStringLiteral("Каталог/имя");
  const platform::TStringList& folders = engine_.ListPathFile();
  return Row - 1 < folders.Count() ? QString::fromStdString(folders[Row - 1]) : QString();
}

bool PathGridModel::CanEdit(int Col, int) const {
  return Col == kFileCol && Allows(rights_(), TRight::EditPathsAndSounds);
}

bool PathGridModel::Commit(int Col, int Row, const QString& Text) {
  if (!CanEdit(Col, Row)) return false;
  platform::TStringList& folders = engine_.ListPathFile();
  // A row below the end of the list: the lines between stay empty, so that
  // every folder keeps the line its kind is read from.
  while (folders.Count() < Row) folders.Add("");
  folders[Row - 1] = Text.toStdString();
  if (Row == kAllDataRow) engine_.SetStrData("SaveStrAllData");
  return true;
}

// ---- DopPage -------------------------------------------------------------------------------------

DopPage::DopPage(TQenCalcA& Engine, TFelLam& Lam, std::function<TRights()> Rights, QWidget* Parent)
    : QWidget(Parent), engine_(Engine), lam_(Lam), rights_(Rights) {
  Model = new PathGridModel(Engine, std::move(Rights), this);
  PrgGrid = new TNewStrGrid;
  PrgGrid->SetModel(Model);
  PrgGrid->SetOptions(goEditing);
  PrgGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PrgGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Every row shows: the page scrolls rather than the grid.
  PrgGrid->SetMinShownRows(6);
  PrgGrid->OnResize = [this](QObject*) {
    PrgGrid->FitRows(6);
    PrgGrid->FitColumns({35, 65});
  };
  connect(PrgGrid, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& index) { PrgGridDblClick(Model->GridCol(index), Model->GridRow(index)); });

  ComboActKind = new QComboBox;
  ComboActKind->addItems({QStringLiteral("Обновить список модулей"), QStringLiteral("Обновить настройку модуля")});
  ComboModType = new QComboBox;
  ActButton = new QPushButton(QStringLiteral("Исполнить"));
  connect(ActButton, &QPushButton::clicked, this, &DopPage::ActButtonClick);
  ModPanel = new QWidget;
  auto* mod = new QHBoxLayout(ModPanel);
  mod->setContentsMargins(0, 0, 0, 0);
  mod->addWidget(new QLabel(QStringLiteral("Настройка модулей:  ")));
  mod->addWidget(ComboActKind);
  mod->addWidget(ComboModType);
  mod->addWidget(ActButton);
  mod->addStretch();
  ModPanel->hide();

  auto* page = new QVBoxLayout(this);
  page->addWidget(new QLabel(QStringLiteral("Пути и файлы:  ")));
  page->addWidget(PrgGrid, 1);
  page->addWidget(ModPanel);
}

void DopPage::PathsSetUp() { Model->CellsChanged(); }

void DopPage::FillModTypes() {
  ComboModType->clear();
  {
    std::lock_guard<std::recursive_mutex> lock(lam_.Lock);
    const platform::TStringList& lines = lam_.CfgSistem;
    // The line after each section's opening line holds its model code.
    for (int i = 0; i + 1 < lines.Count(); ++i)
      if (lines[i].starts_with('[')) ComboModType->addItem(QString::fromStdString(lines[i + 1]));
  }
  // The first code is selected, as a combo box does when it gets its first item.
}

void DopPage::ApplyRights(const TRights& Rights, const QColor& EditColor, const QColor& ViewColor) {
  const QColor colour = Grant(Rights, TControls::EditGrids) == TGrant::Granted ? EditColor : ViewColor;
  PrgGrid->SetFontColor(colour);
  PrgGrid->SetSelectColor(colour);
  const TGrant line = Grant(Rights, TControls::LineData);
  if (line != TGrant::Unchanged)
    for (QWidget* control : {static_cast<QWidget*>(ComboActKind), static_cast<QWidget*>(ComboModType),
                             static_cast<QWidget*>(ActButton)})
      control->setEnabled(line == TGrant::Granted);
}

void DopPage::PrgGridDblClick(int Col, int Row) {
  if (Col != kFileCol || !Allows(rights_(), TRight::ToggleSoundsAndSave)) return;
  if (Row == kArchiveRow) engine_.SetStrData("SaveStrPrtOtch");
  if (Row == kAllDataRow) engine_.SetStrData("SaveStrAllData");
}

void DopPage::ActButtonClick() {
  if (ComboActKind->currentIndex() == kRefreshList) {
    FillModTypes();
    return;
  }
  if (ComboModType->currentIndex() >= 0) lam_.ExecSet("CmdReInit " + ComboModType->currentText().toStdString());
}

}  // namespace station
