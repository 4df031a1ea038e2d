/*
 * Adapts the constants page's grids to the grid model. EngineGridModel reads each value cell
 * through a callback and sends typed text to a commit callback, while EditCellsModel holds its own
 * texts and sends typed text the same way. Both ask a callback whether editing is allowed at each
 * check, and both pass commits through Committed, which turns a refusal with a reason into the
 * model's Refused signal.
 */
#include "station/pages/ConstGridModels.h"

#include <utility>

namespace station {

namespace {

// A typed text through a commit; a refusal that says why tells the model's listeners.
bool Committed(TGridModel& Model, bool May, const TCellCommit& Commit, int Col, int Row, const QString& Text) {
  QString why;
  // The commit is not called when editing is disallowed; a disallowed edit, or a refusal with an
  // empty reason, emits nothing.
  if (May && Commit(Col, Row, Text, why)) return true;
  if (!why.isEmpty()) emit Model.Refused(why);
  return false;
}

}  // namespace

EngineGridModel::EngineGridModel(const QStringList& Heads, const QStringList& Captions,
                                 std::function<QString(int, int)> Value, TCellCommit Commit,
                                 std::function<bool()> MayEdit, QObject* Parent)
    : TGridModel(Parent),
      heads_(Heads),
      captions_(Captions),
      value_(std::move(Value)),
      commit_(std::move(Commit)),
      mayEdit_(std::move(MayEdit)) {
  // One row more than the captions, for the heads in row 0.
  SetShape(static_cast<int>(heads_.size()), static_cast<int>(captions_.size()) + 1, 1, 1);
}

QString EngineGridModel::Cell(int Col, int Row) const {
  if (Row == 0) return heads_.value(Col);
  if (Col == 0) return captions_.value(Row - 1);
  return value_(Col, Row);
}

bool EngineGridModel::CanEdit(int, int) const { return mayEdit_(); }

bool EngineGridModel::Commit(int Col, int Row, const QString& Text) {
  return Committed(*this, CanEdit(Col, Row), commit_, Col, Row, Text);
}

EditCellsModel::EditCellsModel(const QStringList& Heads, int RowCount, TCellCommit Commit,
                               std::function<bool()> MayEdit, QObject* Parent)
    : TStringCells(Parent), commit_(std::move(Commit)), mayEdit_(std::move(MayEdit)) {
  SetShape(static_cast<int>(Heads.size()), RowCount, 0, 1);
  for (int col = 0; col < Heads.size(); ++col) SetCell(col, 0, Heads[col]);
}

bool EditCellsModel::CanEdit(int, int) const { return mayEdit_(); }

bool EditCellsModel::Commit(int Col, int Row, const QString& Text) {
  return Committed(*this, CanEdit(Col, Row), commit_, Col, Row, Text);
}

bool EditCellsModel::Keep(int, int, const QString&) { return false; }

}  // namespace station
