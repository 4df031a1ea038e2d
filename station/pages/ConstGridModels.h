#pragma once
// The cells of the constants page's grids. The configuration, the working
// limits and the instruments' coefficients are answered from the engine
// when painted; the line's coefficient table and calibration points are
// texts of their own, which the operator edits, deletes and sorts before
// the page stores them in the engine.
#include <QStringList>
#include <functional>

#include "controls/NewGrids.h"

namespace station {

// The commit of a typed text: true when taken; a refusal sets Why.
using TCellCommit = std::function<bool(int Col, int Row, const QString& Text, QString& Why)>;

// Heads in row 0, captions in column 0, values from the engine.
class EngineGridModel : public TGridModel {
  Q_OBJECT

 public:
  EngineGridModel(const QStringList& Heads, const QStringList& Captions, std::function<QString(int Col, int Row)> Value,
                  TCellCommit Commit, std::function<bool()> MayEdit, QObject* Parent = nullptr);
  QString Cell(int Col, int Row) const override;
  bool CanEdit(int Col, int Row) const override;
  bool Commit(int Col, int Row, const QString& Text) override;

 private:
  QStringList heads_;
  QStringList captions_;
  std::function<QString(int, int)> value_;
  TCellCommit commit_;
  std::function<bool()> mayEdit_;
};

// Texts of the grid's own, with heads in row 0 and no fixed column; a typed
// text goes through the commit, which sets the cells it changes. A text
// typed and left without Enter is dropped, as in the grids of the engine's
// values, so that a stored table holds only what passed the commit.
class EditCellsModel : public TStringCells {
  Q_OBJECT

 public:
  EditCellsModel(const QStringList& Heads, int RowCount, TCellCommit Commit, std::function<bool()> MayEdit,
                 QObject* Parent = nullptr);
  bool CanEdit(int Col, int Row) const override;
  bool Commit(int Col, int Row, const QString& Text) override;
  bool Keep(int Col, int Row, const QString& Text) override;

 private:
  TCellCommit commit_;
  std::function<bool()> mayEdit_;
};

}  // namespace station
