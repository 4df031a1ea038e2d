#pragma once
// TNewStrGrid: the string grid of both windows. A table of cells addressed
// as the operator sees them, column Col and row Row counted from the top
// left, fixed cells included; selected cells painted in the grid's own
// selection colours; cells typed into in place and committed only by Enter;
// a notification after every size change. Leaving a cell typed into
// without Enter keeps the text where the model keeps typed texts (a plain
// string grid does) and drops it elsewhere.
//
// The cells come from a TGridModel. The grid's own TStringCells keeps texts,
// as a plain string grid does; a window that shows live data gives the grid
// a model of its own that answers each cell from its source when painted and
// carries out the commit of a typed text.
//
// The first fixed row is shown as the column heads of the view and the first
// fixed column as its row heads, so that both stay in place while the cells
// scroll; further fixed columns are columns that cannot be selected, painted
// in the fixed colour.
#include <QAbstractTableModel>
#include <QColor>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVector>
#include <functional>
#include <vector>

class QAbstractButton;

// Options of the grid that the windows use.
enum TGridOption : unsigned {
  goEditing = 1u << 0,            // cells may be typed into (where the model lets them)
  goRowSelect = 1u << 1,          // the whole row of the current cell is selected
  goDrawFocusSelected = 1u << 2,  // the focused cell is painted in the selection colours too
};
using TGridOptions = unsigned;

// Sender of a notification.
using TNotifyEvent = std::function<void(QObject* Sender)>;
// Whether the cell may become the current cell.
using TSelectCellEvent = std::function<bool(int Col, int Row)>;

// The cells of a grid in grid coordinates, and their mapping onto Qt's
// table model: row 0 becomes the column heads when FixedRows > 0, column 0
// the row heads when FixedCols > 0.
class TGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TGridModel(QObject* Parent = nullptr) : QAbstractTableModel(Parent) {}

  int ColCount() const { return colCount_; }
  int RowCount() const { return rowCount_; }
  int FixedCols() const { return fixedCols_; }
  int FixedRows() const { return fixedRows_; }

  // The text of a cell; Col and Row lie within the grid.
  virtual QString Cell(int Col, int Row) const = 0;
  // Whether the operator may type into the cell (the grid needs goEditing too).
  virtual bool CanEdit(int Col, int Row) const;
  // Enter on a typed text. True when taken; a model that refuses the text
  // says why through Refused, and the cell goes on showing its value.
  virtual bool Commit(int Col, int Row, const QString& Text);
  // The operator left a cell typed into without Enter (another cell, Tab,
  // another control). A model whose cells are texts of their own keeps the
  // text as typed and returns true; by default the text is dropped and the
  // cell shows its value again, so that a grid of live values holds only
  // what Enter wrote.
  virtual bool Keep(int Col, int Row, const QString& Text);

  // Cells changed at their source: every cell whose text differs from the
  // text the view last showed is repainted, and no other, so that a refresh
  // repaints only what changed and leaves a cell being typed into alone.
  void CellsChanged();
  void RowsChanged(int FirstRow, int LastRow);
  void ColumnsChanged(int FirstCol, int LastCol);

  // Grid coordinates of a model index, and back.
  int GridCol(const QModelIndex& Index) const { return Index.column() + (fixedCols_ > 0 ? 1 : 0); }
  int GridRow(const QModelIndex& Index) const { return Index.row() + (fixedRows_ > 0 ? 1 : 0); }
  // Invalid for a cell shown as a head or outside the grid.
  QModelIndex CellIndex(int Col, int Row) const;

  // Qt's table model.
  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;

 signals:
  // A typed text was not taken, and why.
  void Refused(const QString& Why);
  // A typed text was taken.
  void Accepted();

 protected:
  // A new shape: the view forgets its cells and asks again.
  void SetShape(int ColCount, int RowCount, int FixedCols, int FixedRows);

 private:
  // Compares the cells of the block with the texts shown and repaints those that differ.
  void CompareCells(int FirstCol, int LastCol, int FirstRow, int LastRow);
  // The text handed to the view for a cell, kept for the comparison.
  void Shown(int Col, int Row, const QString& Text) const;

  int colCount_ = 0;
  int rowCount_ = 0;
  int fixedCols_ = 0;
  int fixedRows_ = 0;
  // What the view was last given of each cell, row by row (null: nothing yet).
  mutable std::vector<QString> shown_;
};

// Texts kept in the grid itself; a typed text is taken as it stands.
class TStringCells : public TGridModel {
  Q_OBJECT

 public:
  // 5 x 5 with one fixed column and row, as a new string grid.
  explicit TStringCells(QObject* Parent = nullptr);

  // The texts of the cells that stay within the new shape are kept.
  void SetShape(int ColCount, int RowCount, int FixedCols, int FixedRows);
  QString Cell(int Col, int Row) const override;
  void SetCell(int Col, int Row, const QString& Text);
  bool CanEdit(int Col, int Row) const override;
  bool Commit(int Col, int Row, const QString& Text) override;
  bool Keep(int Col, int Row, const QString& Text) override;

 private:
  QVector<QString> texts_;  // row by row
};

class TNewStrGrid;

// The in-place editor: the cell's text once, when it opens; from then on the
// text is the operator's, whatever the cell's source does meanwhile. Framed
// like the focused cell.
class TNewInplaceEdit : public QLineEdit {
  Q_OBJECT

 public:
  TNewInplaceEdit(const QColor& Frame, const QModelIndex& Index, QWidget* Parent);
  // Takes the cell's text unless the editor has taken it already.
  void Fill(const QString& Text);
  // The cell typed into.
  QModelIndex Index() const { return index_; }

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  QColor frame_;
  QPersistentModelIndex index_;
  bool filled_ = false;
};

// Paints the cells by the grid's colours and carries its commit rule: the
// in-place editor commits its text on Enter only; Esc drops it; leaving the
// cell or the grid hands it to the model's Keep.
class TNewGridDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit TNewGridDelegate(TNewStrGrid* Grid);
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  void setEditorData(QWidget* Editor, const QModelIndex& Index) const override;
  // The editor's cell is left: its text to the model's Keep, the editor closed.
  void Leave(QWidget* Editor);

 protected:
  bool eventFilter(QObject* Editor, QEvent* Event) override;

 private:
  TNewStrGrid* grid_;
};

class TNewStrGrid : public QTableView {
  Q_OBJECT

 public:
  // A grid of its own TStringCells.
  explicit TNewStrGrid(QWidget* Parent = nullptr);

  // Shows the cells of Model (not owned; it must outlive its use here);
  // nullptr goes back to the grid's own texts.
  void SetModel(TGridModel* Model);
  TGridModel* Model() const { return model_; }
  // The grid's own texts (also while another model is shown).
  TStringCells* Strings() const { return strings_; }

  // ---- Shape and cells (of the model shown) ------------------------------------------------------
  int ColCount() const { return model_->ColCount(); }
  int RowCount() const { return model_->RowCount(); }
  int FixedCols() const { return model_->FixedCols(); }
  int FixedRows() const { return model_->FixedRows(); }
  QString Cells(int Col, int Row) const { return model_->Cell(Col, Row); }
  // The grid's own texts: their shape and cells.
  void SetShape(int ColCount, int RowCount, int FixedCols, int FixedRows);
  void SetCells(int Col, int Row, const QString& Text);

  // ---- Current cell ------------------------------------------------------------------------
  // -1 while there is none.
  int Col() const;
  int Row() const;
  // Makes the cell current when OnSelectCell lets it; true when it is.
  bool SetCurrentCell(int Col, int Row);
  // Where a cell lies in the viewport (empty for a head or a cell scrolled away).
  QRect CellRect(int Col, int Row) const;

  // ---- Options and colours -------------------------------------------------------------------
  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions Options);
  // Background and text of selected cells; a new colour repaints the grid,
  // the colour it has changes nothing.
  QColor SelectColor() const { return selectColor_; }
  QColor SelectTextColor() const { return selectTextColor_; }
  void SetSelectColor(const QColor& Value);
  void SetSelectTextColor(const QColor& Value);
  // Text of the cells that are not selected, and background of the fixed ones.
  QColor FontColor() const;
  void SetFontColor(const QColor& Value);
  QColor FixedColor() const { return fixedColor_; }
  // The frame of the focused cell and of its editor: visible on the cell's
  // background and in the selection's colour.
  static constexpr int kFocusFrame = 2;

  // ---- Sizes -----------------------------------------------------------------------------------
  // Row 0 of a grid with a fixed row is the heads' height; column 0 of a grid
  // with a fixed column is the row heads' width.
  void SetDefaultRowHeight(int Height);
  void SetRowHeight(int Row, int Height);
  int RowHeight(int Row) const;
  void SetColWidth(int Col, int Width);
  int ColWidth(int Col) const;
  // The width the columns share: the viewport's and the row heads'.
  int ClientWidth() const;
  // Rows as high as lets Shown rows, the fixed one included, fill the
  // grid's height, but never lower than their text; the fixed row takes
  // what is left over.
  void FitRows(int Shown);
  // The lowest row that shows its text whole.
  int MinRowHeight() const;
  // The grid asks for room for this many rows at least, the fixed one
  // included; 0 (at creation) leaves it to the view.
  void SetMinShownRows(int Rows);
  QSize minimumSizeHint() const override;
  // Columns by percentages of the width they share; the last column takes
  // what is left over.
  void FitColumns(const std::vector<int>& Percents);

  // ---- Events -------------------------------------------------------------------------------------
  // After every size change of the grid.
  TNotifyEvent OnResize;
  // Asked before a cell becomes current, by mouse, keys or SetCurrentCell;
  // false keeps the current cell where it is. None: every cell may.
  TSelectCellEvent OnSelectCell;

 protected:
  void resizeEvent(QResizeEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;
  // Leaving a cell typed into (by the arrow keys, or by the program) leaves
  // it as any other way of leaving does.
  void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override;
  // A string grid has no search by typing: keys never move the current cell.
  void keyboardSearch(const QString& Search) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  bool MaySelect(const QModelIndex& Index) const;
  // A click on a cell that may not become current.
  bool RefusesClick(QMouseEvent* Event) const;
  void ShowModel();
  void ApplyOptions();
  void PaintCorner(QAbstractButton* Corner);

  TStringCells* strings_;
  TGridModel* model_;
  TGridOptions options_ = 0;
  QColor selectColor_;
  QColor selectTextColor_;
  QColor fixedColor_;
  QAbstractButton* corner_ = nullptr;
  QSize notifiedSize_;
  int minShownRows_ = 0;
};
