/*
 * Builds the "Мгновенные" page as a single grid driven by an MgGridModel, and passes SetUp and
 * Refresh straight to that model. The model's Refused and Accepted signals are re-emitted as the
 * page's own. The grid's current cell tells the model which row shows its mass with six decimals.
 * A double click on the key column of a key row flips that row's manual key.
 */
#include "station/pages/MgnDataPage.h"

#include <QVBoxLayout>

#include "controls/NewGrids.h"
#include "station/pages/MgGridModel.h"

namespace station {

MgnDataPage::MgnDataPage(TQenCalcA& Engine, std::function<TRights()> Rights, QWidget* Parent) : QWidget(Parent) {
  Model = new MgGridModel(Engine, std::move(Rights), this);
  MgGrid = new TNewStrGrid;
  MgGrid->SetModel(Model);
  // The model lets a cell be typed into by its row's key and the operator's rights.
  MgGrid->SetOptions(goEditing);
  MgGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MgGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The rows and the four columns (number, caption, value, key) are fitted again on every resize
  // of the grid.
  MgGrid->OnResize = [this](QObject*) {
    MgGrid->FitRows(18);
    MgGrid->FitColumns({15, 43, 32, 10});
  };
  auto* page = new QVBoxLayout(this);
  page->addWidget(MgGrid);

  connect(Model, &TGridModel::Refused, this, &MgnDataPage::Refused);
  connect(Model, &TGridModel::Accepted, this, &MgnDataPage::Accepted);
  connect(MgGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { Model->SetCurrentRow(Model->GridRow(current)); });
  connect(MgGrid, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& index) { MgGridDblClick(Model->GridCol(index), Model->GridRow(index)); });
}

void MgnDataPage::SetUp(int CntLines) { Model->SetUp(CntLines); }

void MgnDataPage::Refresh() { Model->Refresh(); }

void MgnDataPage::ApplyRights(const TRights& Rights, const QColor& EditColor, const QColor& ViewColor) {
  // The grid's font and selection share one colour, chosen by MgGridEditable for these rights.
  const QColor colour = MgGridEditable(Rights) ? EditColor : ViewColor;
  MgGrid->SetFontColor(colour);
  MgGrid->SetSelectColor(colour);
}

void MgnDataPage::MgGridDblClick(int Col, int Row) {
  // A double click on any other column, or on a row without a key, does nothing, and ToggleKey's
  // result is not used.
  if (Col == MgGridModel::kColKey && Model->IsKeyRow(Row)) Model->ToggleKey(Row);
}

}  // namespace station
