#pragma once
// The result table as the grid shows it: 60 columns by 16 rows, column 0
// and row 0 fixed, each cell read from the table when painted. The cells
// are not typed into.
#include "comparison/SlichTable.h"
#include "controls/NewGrids.h"

class TSlichTableModel : public TGridModel {
 public:
  explicit TSlichTableModel(const TSlichTable& Table, QObject* Parent = nullptr) : TGridModel(Parent), table_(Table) {
    SetShape(TSlichTable::kCols, TSlichTable::kRows, 1, 1);
  }

  QString Cell(int Col, int Row) const override { return QString::fromStdString(table_.Cell(Col, Row)); }

 private:
  const TSlichTable& table_;
};
