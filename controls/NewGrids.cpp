/*
 * A string grid on Qt's table view, whose coordinates count the fixed rows and columns as cells.
 * TGridModel maps a grid cell (col, row) onto the view: the first fixed row becomes the horizontal
 * header, the first fixed column the vertical header, and TNewStrGrid paints the corner between
 * them. Subclasses give the text through Cell and decide on editing through CanEdit, Commit and
 * Keep. TNewGridDelegate paints the cells and runs the in-place editor: Enter goes through Commit,
 * while Tab, focus loss or a move of the current cell goes through Keep. TNewStrGrid adds the
 * sizing helpers, the colours, the options and the OnSelectCell veto over which cells may become
 * current.
 */
#include "controls/NewGrids.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <algorithm>

// ---- TGridModel ---------------------------------------------------------------------------------

bool TGridModel::CanEdit(int, int) const { return false; }

// Enter ends an edit here by way of setData; false refuses the typed text and the cell shows its
// own value again.
bool TGridModel::Commit(int, int, const QString&) { return false; }

// Takes the text of an editor left by Tab, by a focus change or by a move to another cell; the
// base model drops it.
bool TGridModel::Keep(int, int, const QString&) { return false; }

// Negative counts become zero and the fixed counts are clamped into the shape, so
// SetShape(5,5,1,1) gives the view a 4 by 4 model with one header row and one header column; a
// second fixed row would stay a model row that cannot be selected.
void TGridModel::SetShape(int ColCount, int RowCount, int FixedCols, int FixedRows) {
  beginResetModel();
  colCount_ = std::max(ColCount, 0);
  rowCount_ = std::max(RowCount, 0);
  fixedCols_ = std::clamp(FixedCols, 0, colCount_);
  fixedRows_ = std::clamp(FixedRows, 0, rowCount_);
  // The view asks for every cell again.
  shown_.assign(static_cast<std::size_t>(colCount_) * static_cast<std::size_t>(rowCount_), QString());
  endResetModel();
}

// Checks every cell against the text the view last showed and signals only the ones that differ;
// on an empty grid the ranges are empty and nothing is signalled.
void TGridModel::CellsChanged() { CompareCells(0, colCount_ - 1, 0, rowCount_ - 1); }

// Bounds are grid coordinates; CompareCells cuts them back to the shape.
void TGridModel::RowsChanged(int FirstRow, int LastRow) { CompareCells(0, colCount_ - 1, FirstRow, LastRow); }

void TGridModel::ColumnsChanged(int FirstCol, int LastCol) { CompareCells(FirstCol, LastCol, 0, rowCount_ - 1); }

// Records the text handed to the view, row-major by grid coordinates; the caller keeps Col and Row
// inside the shape.
void TGridModel::Shown(int Col, int Row, const QString& Text) const {
  shown_[static_cast<std::size_t>(Row) * static_cast<std::size_t>(colCount_) + static_cast<std::size_t>(Col)] = Text;
}

// Ranges past the shape are cut back and negative starts begin at zero.
void TGridModel::CompareCells(int FirstCol, int LastCol, int FirstRow, int LastRow) {
  const int headCol = fixedCols_ > 0 ? 1 : 0;
  const int headRow = fixedRows_ > 0 ? 1 : 0;
  LastCol = std::min(LastCol, colCount_ - 1);
  LastRow = std::min(LastRow, rowCount_ - 1);
  for (int row = std::max(FirstRow, 0); row <= LastRow; ++row) {
    for (int col = std::max(FirstCol, 0); col <= LastCol; ++col) {
      // The corner of the two heads is drawn by the grid itself.
      if (row < headRow && col < headCol) continue;
      // Cell is read for each cell in the range, even for fixed cells past the header row and
      // column, because those are ordinary model cells.
      const QString text = Cell(col, row);
      QString& shown = shown_[static_cast<std::size_t>(row) * static_cast<std::size_t>(colCount_) +
                              static_cast<std::size_t>(col)];
      // An unchanged cell stays quiet, so a refresh neither repaints the whole grid nor disturbs
      // an open editor.
      if (text == shown) continue;
      // The record is updated before the signal, so a second call signals nothing more. Header
      // cells signal their section: cell (0,3) beside a fixed column is vertical section 2 if
      // there is also a fixed row, and cell (2,0) under a fixed row is horizontal section 1 if
      // there is also a fixed column.
      shown = text;
      // One cell at a time: the view repaints that cell alone, and hands a
      // changed text to an editor only when it is that cell's.
      if (row < headRow)
        emit headerDataChanged(Qt::Horizontal, col - headCol, col - headCol);
      else if (col < headCol)
        emit headerDataChanged(Qt::Vertical, row - headRow, row - headRow);
      else
        emit dataChanged(index(row - headRow, col - headCol), index(row - headRow, col - headCol), {Qt::DisplayRole});
    }
  }
}

// Reverses the header offset: grid cell (3,2) with one fixed row and one fixed column is model row
// 1, column 2; header cells, the corner and cells outside the shape give an invalid index.
QModelIndex TGridModel::CellIndex(int Col, int Row) const {
  const int row = Row - (fixedRows_ > 0 ? 1 : 0);
  const int column = Col - (fixedCols_ > 0 ? 1 : 0);
  if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return {};
  return index(row, column);
}

// Only one row and one column are taken off for the headers, however many are fixed.
int TGridModel::rowCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : std::max(rowCount_ - (fixedRows_ > 0 ? 1 : 0), 0);
}

int TGridModel::columnCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : std::max(colCount_ - (fixedCols_ > 0 ? 1 : 0), 0);
}

// Only the display text is recorded, since that is what the cell shows; the editor's read through
// EditRole leaves the record alone.
QVariant TGridModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid() || (Role != Qt::DisplayRole && Role != Qt::EditRole)) return {};
  const int col = GridCol(Index);
  const int row = GridRow(Index);
  QString text = Cell(col, row);
  if (Role == Qt::DisplayRole) Shown(col, row, text);
  return text;
}

// Horizontal section s reads grid cell (s, 0), or (s + 1, 0) beside a fixed column; vertical
// section s reads (0, s), or (0, s + 1) under a fixed row. A grid with no fixed row or column has
// no such header, and nothing is returned.
QVariant TGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Role != Qt::DisplayRole || Section < 0) return {};
  int col = 0;
  int row = 0;
  if (Orientation == Qt::Horizontal && fixedRows_ > 0 && Section < columnCount())
    col = Section + (fixedCols_ > 0 ? 1 : 0);
  else if (Orientation == Qt::Vertical && fixedCols_ > 0 && Section < rowCount())
    row = Section + (fixedRows_ > 0 ? 1 : 0);
  else
    return {};
  QString text = Cell(col, row);
  Shown(col, row, text);
  return text;
}

// Fixed cells past the header row and column appear in the model but get no flags, so they can be
// neither selected nor edited; the delegate paints them in the fixed colour.
Qt::ItemFlags TGridModel::flags(const QModelIndex& Index) const {
  if (!Index.isValid()) return Qt::NoItemFlags;
  const int col = GridCol(Index);
  const int row = GridRow(Index);
  // Fixed cells are never current.
  if (col < fixedCols_ || row < fixedRows_) return Qt::NoItemFlags;
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (CanEdit(col, row)) result |= Qt::ItemIsEditable;
  return result;
}

bool TGridModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
  if (!Index.isValid() || Role != Qt::EditRole) return false;
  // Enter's commit reaches the subclass with the cell's grid coordinates.
  const bool taken = Commit(GridCol(Index), GridRow(Index), Value.toString());
  // Taken or not, the cell shows its value as it stands now.
  emit dataChanged(Index, Index, {Qt::DisplayRole});
  if (taken) emit Accepted();
  return taken;
}

// ---- TStringCells -------------------------------------------------------------------------------

TStringCells::TStringCells(QObject* Parent) : TGridModel(Parent) { SetShape(5, 5, 1, 1); }

// The old texts are copied while ColCount and RowCount still give the old shape, so the base
// SetShape must come last. The top-left block the two shapes share survives: going from 5 by 5 to
// 3 by 6 keeps columns 0 to 2 of rows 0 to 4 and leaves row 5 empty.
void TStringCells::SetShape(int ColCount, int RowCount, int FixedCols, int FixedRows) {
  QVector<QString> texts(std::max(ColCount, 0) * std::max(RowCount, 0));
  const int keepCols = std::min(ColCount, this->ColCount());
  const int keepRows = std::min(RowCount, this->RowCount());
  for (int row = 0; row < keepRows; ++row)
    for (int col = 0; col < keepCols; ++col) texts[row * ColCount + col] = Cell(col, row);
  texts_ = std::move(texts);
  TGridModel::SetShape(ColCount, RowCount, FixedCols, FixedRows);
}

// A read outside the shape gives an empty string.
QString TStringCells::Cell(int Col, int Row) const {
  if (Col < 0 || Row < 0 || Col >= ColCount() || Row >= RowCount()) return {};
  return texts_[Row * ColCount() + Col];
}

void TStringCells::SetCell(int Col, int Row, const QString& Text) {
  if (Col < 0 || Row < 0 || Col >= ColCount() || Row >= RowCount()) return;
  QString& cell = texts_[Row * ColCount() + Col];
  // An unchanged text sends no signal.
  if (cell == Text) return;
  cell = Text;
  // Row 0 under a fixed row is the horizontal header and column 0 beside a fixed column is the
  // vertical header. The corner falls through all three branches and signals nothing, and any
  // other cell, fixed or not, signals its model index.
  if (Row == 0 && FixedRows() > 0 && Col >= (FixedCols() > 0 ? 1 : 0)) {
    const int section = Col - (FixedCols() > 0 ? 1 : 0);
    emit headerDataChanged(Qt::Horizontal, section, section);
  } else if (Col == 0 && FixedCols() > 0 && Row >= (FixedRows() > 0 ? 1 : 0)) {
    const int section = Row - (FixedRows() > 0 ? 1 : 0);
    emit headerDataChanged(Qt::Vertical, section, section);
  } else if (const QModelIndex index = CellIndex(Col, Row); index.isValid()) {
    emit dataChanged(index, index, {Qt::DisplayRole});
  }
}

bool TStringCells::CanEdit(int, int) const { return true; }

// The string store takes any text, whether the edit ended with Enter or by leaving the cell.
bool TStringCells::Commit(int Col, int Row, const QString& Text) {
  SetCell(Col, Row, Text);
  return true;
}

bool TStringCells::Keep(int Col, int Row, const QString& Text) {
  SetCell(Col, Row, Text);
  return true;
}

// ---- TNewInplaceEdit -----------------------------------------------------------------------------

TNewInplaceEdit::TNewInplaceEdit(const QColor& Frame, const QModelIndex& Index, QWidget* Parent)
    : QLineEdit(Parent), frame_(Frame), index_(Index) {
  // With the native frame off, the margins keep the text clear of the painted frame, which is as
  // wide as the grid's focus frame.
  setFrame(false);
  setTextMargins(TNewStrGrid::kFocusFrame, 0, TNewStrGrid::kFocusFrame, 0);
}

// The view may hand data to an open editor again; only the first fill is taken, so a refresh of
// the same cell does not overwrite the typing.
void TNewInplaceEdit::Fill(const QString& Text) {
  if (filled_) return;
  filled_ = true;
  setText(Text);
}

void TNewInplaceEdit::paintEvent(QPaintEvent* Event) {
  QLineEdit::paintEvent(Event);
  QPainter painter(this);
  QPen pen(frame_, TNewStrGrid::kFocusFrame);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  // The pen straddles the rectangle, so an inset of half its width keeps the whole stroke inside
  // the editor.
  const qreal inset = TNewStrGrid::kFocusFrame / 2.0;
  painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

// ---- TNewGridDelegate ----------------------------------------------------------------------------

TNewGridDelegate::TNewGridDelegate(TNewStrGrid* Grid) : QStyledItemDelegate(Grid), grid_(Grid) {}

void TNewGridDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  QStyleOptionViewItem option(Option);
  initStyleOption(&option, Index);
  const TGridModel* model = grid_->Model();
  const bool fixed = model->GridCol(Index) < model->FixedCols() || model->GridRow(Index) < model->FixedRows();
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  // The current cell of the grid that has the focus.
  const bool focused = (option.state & QStyle::State_HasFocus) != 0;

  // Fixed cells take the grid's fixed colour, all others the palette's base colour.
  QColor background = fixed ? grid_->FixedColor() : grid_->palette().color(QPalette::Base);
  QColor text = grid_->FontColor();
  // The focused current cell is only framed, not highlighted, unless goDrawFocusSelected or
  // goRowSelect is set; a selected cell in a grid without focus is always highlighted.
  if (selected && (!focused || (grid_->Options() & (goDrawFocusSelected | goRowSelect)) != 0)) {
    background = grid_->SelectColor();
    text = grid_->SelectTextColor();
  }
  Painter->save();
  Painter->fillRect(option.rect, background);
  Painter->setFont(option.font);
  Painter->setPen(text);
  // The text is drawn on one line, left-aligned, 2 pixels in from each side.
  Painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, option.text);
  if (focused) {
    // The focus mark: a frame in the cell's text colour, whatever the style draws.
    QPen pen(text, TNewStrGrid::kFocusFrame);
    pen.setJoinStyle(Qt::MiterJoin);
    Painter->setPen(pen);
    Painter->setBrush(Qt::NoBrush);
    const qreal inset = TNewStrGrid::kFocusFrame / 2.0;
    Painter->drawRect(QRectF(option.rect).adjusted(inset, inset, -inset, -inset));
  }
  Painter->restore();
}

// The editor's frame takes the grid's font colour, the colour the focus frame of an unselected
// cell takes.
QWidget* TNewGridDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex& Index) const {
  return new TNewInplaceEdit(grid_->FontColor(), Index, Parent);
}

void TNewGridDelegate::setEditorData(QWidget* Editor, const QModelIndex& Index) const {
  if (auto* editor = qobject_cast<TNewInplaceEdit*>(Editor))
    editor->Fill(Index.data(Qt::EditRole).toString());
  else
    QStyledItemDelegate::setEditorData(Editor, Index);
}

// The typed text goes to Keep, not Commit, and the editor closes whatever Keep answers.
void TNewGridDelegate::Leave(QWidget* Editor) {
  if (const auto* editor = qobject_cast<const TNewInplaceEdit*>(Editor); editor != nullptr && editor->Index().isValid()) {
    TGridModel* model = grid_->Model();
    model->Keep(model->GridCol(editor->Index()), model->GridRow(editor->Index()), editor->text());
  }
  emit closeEditor(Editor, RevertModelCache);
}

bool TNewGridDelegate::eventFilter(QObject* Editor, QEvent* Event) {
  auto* editor = qobject_cast<QWidget*>(Editor);
  if (editor == nullptr) return false;
  if (Event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(Event)->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // Enter commits through setData, and so through Commit, before closing the editor.
        emit commitData(editor);
        emit closeEditor(editor, NoHint);
        return true;
      case Qt::Key_Escape:
        emit closeEditor(editor, RevertModelCache);
        return true;
      // Tab ends the edit as leaving the cell does and is consumed here, so it neither moves the
      // focus nor reaches the editor.
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        Leave(editor);
        return true;
      default:
        return false;
    }
  }
  if (Event->type() == QEvent::FocusOut) {
    // A menu of the editor or another window taking the desktop's focus
    // leaves the typing where it is; anything else within the window ends it.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(Event)->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) Leave(editor);
    // Not consumed, so the editor still gets its focus-out; the base filter never sees it, so
    // focus loss does not also go through Commit.
    return false;
  }
  return QStyledItemDelegate::eventFilter(Editor, Event);
}

// ---- TNewStrGrid ---------------------------------------------------------------------------------

TNewStrGrid::TNewStrGrid(QWidget* Parent)
    : QTableView(Parent),
      strings_(new TStringCells(this)),
      model_(strings_),
      selectColor_(palette().color(QPalette::Highlight)),
      selectTextColor_(palette().color(QPalette::HighlightedText)),
      fixedColor_(palette().color(QPalette::Button)) {
  setItemDelegate(new TNewGridDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Outside an edit, Tab moves the focus out of the grid instead of from cell to cell.
  setTabKeyNavigation(false);
  setWordWrap(false);
  // Header sections keep the sizes set through SetRowHeight, SetColWidth and the Fit helpers, and
  // may be as thin as one pixel.
  for (QHeaderView* heads : {horizontalHeader(), verticalHeader()}) {
    heads->setSectionResizeMode(QHeaderView::Fixed);
    heads->setHighlightSections(false);
    heads->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    heads->setMinimumSectionSize(1);
  }
  setCornerButtonEnabled(false);
  // findChild picks the view's corner button, a direct button child, so that PaintCorner can take
  // over its painting.
  corner_ = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
  if (corner_ != nullptr) corner_->installEventFilter(this);
  // With no model given, the grid shows its own string cells: 5 by 5, with one fixed row and one
  // fixed column.
  SetModel(nullptr);
  ApplyOptions();
}

// A reset of the model re-shows the headers, so a change of fixed counts is reflected; only the
// current model's reset is followed. Passing nullptr returns to the grid's own string cells.
void TNewStrGrid::SetModel(TGridModel* Model) {
  if (model_ != nullptr) disconnect(model_, &QAbstractItemModel::modelReset, this, &TNewStrGrid::ShowModel);
  model_ = Model != nullptr ? Model : strings_;
  QTableView::setModel(model_);
  connect(model_, &QAbstractItemModel::modelReset, this, &TNewStrGrid::ShowModel);
  ShowModel();
}

// A header is shown only when a fixed row or column is there to fill it; the corner is repainted
// because its text is Cell(0,0).
void TNewStrGrid::ShowModel() {
  horizontalHeader()->setVisible(model_->FixedRows() > 0);
  verticalHeader()->setVisible(model_->FixedCols() > 0);
  if (corner_ != nullptr) corner_->update();
}

// Shape and texts set here always go to the grid's own string cells, even while another model is
// shown.
void TNewStrGrid::SetShape(int ColCount, int RowCount, int FixedCols, int FixedRows) {
  strings_->SetShape(ColCount, RowCount, FixedCols, FixedRows);
}

void TNewStrGrid::SetCells(int Col, int Row, const QString& Text) { strings_->SetCell(Col, Row, Text); }

// Gives -1 when there is no current cell; otherwise a grid coordinate that counts the header.
int TNewStrGrid::Col() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? model_->GridCol(current) : -1;
}

int TNewStrGrid::Row() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? model_->GridRow(current) : -1;
}

// Refuses cells outside the shape, fixed cells and cells OnSelectCell rejects, and leaves the
// current cell as it is.
bool TNewStrGrid::SetCurrentCell(int Col, int Row) {
  const QModelIndex index = model_->CellIndex(Col, Row);
  if (!index.isValid() || !MaySelect(index)) return false;
  setCurrentIndex(index);
  return true;
}

QRect TNewStrGrid::CellRect(int Col, int Row) const { return visualRect(model_->CellIndex(Col, Row)); }

// A cell may become current only if its model lets it be selected and OnSelectCell, when set,
// agrees; mouse clicks, key moves and SetCurrentCell all ask here.
bool TNewStrGrid::MaySelect(const QModelIndex& Index) const {
  if ((model_->flags(Index) & Qt::ItemIsSelectable) == 0) return false;
  return !OnSelectCell || OnSelectCell(model_->GridCol(Index), model_->GridRow(Index));
}

void TNewStrGrid::SetOptions(TGridOptions Options) {
  options_ = Options;
  ApplyOptions();
}

// goRowSelect selects whole rows; goEditing opens the editor on a double click, the edit key or
// any typed key.
void TNewStrGrid::ApplyOptions() {
  setSelectionBehavior((options_ & goRowSelect) != 0 ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  setEditTriggers((options_ & goEditing) != 0 ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                    QAbstractItemView::AnyKeyPressed
                                              : QAbstractItemView::NoEditTriggers);
  viewport()->update();
}

void TNewStrGrid::SetSelectColor(const QColor& Value) {
  if (Value == selectColor_) return;
  selectColor_ = Value;
  viewport()->update();
}

void TNewStrGrid::SetSelectTextColor(const QColor& Value) {
  if (Value == selectTextColor_) return;
  selectTextColor_ = Value;
  viewport()->update();
}

QColor TNewStrGrid::FontColor() const { return palette().color(QPalette::Text); }

void TNewStrGrid::SetFontColor(const QColor& Value) {
  // The first colour set is set in full, also where it matches the
  // default, so that the grid looks the same however it came to it.
  if (testAttribute(Qt::WA_SetPalette) && Value == FontColor()) return;
  QPalette colours = palette();
  colours.setColor(QPalette::Text, Value);
  setPalette(colours);
}

// Each existing row is set as well as the default, and under a fixed row the header takes the same
// height.
void TNewStrGrid::SetDefaultRowHeight(int Height) {
  verticalHeader()->setDefaultSectionSize(Height);
  for (int row = 0; row < model_->rowCount(); ++row) setRowHeight(row, Height);
  if (model_->FixedRows() > 0) SetRowHeight(0, Height);
}

// Row is a grid coordinate: with a fixed row, row 0 is the header's height and row 3 is view row
// 2.
void TNewStrGrid::SetRowHeight(int Row, int Height) {
  if (Row == 0 && model_->FixedRows() > 0) {
    horizontalHeader()->setFixedHeight(Height);
    // The cells begin below the heads as they are now.
    updateGeometries();
    return;
  }
  setRowHeight(Row - (model_->FixedRows() > 0 ? 1 : 0), Height);
}

int TNewStrGrid::RowHeight(int Row) const {
  if (Row == 0 && model_->FixedRows() > 0) return horizontalHeader()->height();
  return rowHeight(Row - (model_->FixedRows() > 0 ? 1 : 0));
}

// Col is a grid coordinate: beside a fixed column, column 0 sets the row heads' width and column 3
// is view column 2.
void TNewStrGrid::SetColWidth(int Col, int Width) {
  if (Col == 0 && model_->FixedCols() > 0) {
    verticalHeader()->setFixedWidth(Width);
    // The cells begin beside the row heads as they are now.
    updateGeometries();
    return;
  }
  setColumnWidth(Col - (model_->FixedCols() > 0 ? 1 : 0), Width);
}

int TNewStrGrid::ColWidth(int Col) const {
  if (Col == 0 && model_->FixedCols() > 0) return verticalHeader()->width();
  return columnWidth(Col - (model_->FixedCols() > 0 ? 1 : 0));
}

int TNewStrGrid::ClientWidth() const {
  // From the grid's own width: the viewport takes its place only once the
  // heads have theirs.
  int width = this->width() - 2 * frameWidth();
  // isVisibleTo counts the bar as shown even while the grid itself is hidden.
  if (verticalScrollBar()->isVisibleTo(this))
    width -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
  return width;
}

// Shown counts the header row. With a height of 203 and 8 rows, each row gets 25 and the header
// takes the remaining 28. Rows never fall below MinRowHeight, so with a minimum of 30 the header
// also gets 30 and the rows no longer fit.
void TNewStrGrid::FitRows(int Shown) {
  if (Shown < 1) return;
  int height = this->height() - 2 * frameWidth();
  if (horizontalScrollBar()->isVisibleTo(this)) height -= horizontalScrollBar()->height();
  if (height < Shown) return;  // not laid out yet
  const int row = std::max(height / Shown, MinRowHeight());
  SetDefaultRowHeight(row);
  if (model_->FixedRows() > 0) SetRowHeight(0, std::max(height - (Shown - 1) * row, row));
}

// Takes the taller of the cells' font and the header's font, plus 2 pixels.
int TNewStrGrid::MinRowHeight() const {
  return std::max(fontMetrics().height(), horizontalHeader()->fontMetrics().height()) + 2;
}

void TNewStrGrid::SetMinShownRows(int Rows) {
  minShownRows_ = Rows;
  updateGeometry();
}

QSize TNewStrGrid::minimumSizeHint() const {
  QSize hint = QTableView::minimumSizeHint();
  // Zero or less keeps Qt's own hint; otherwise the grid asks for room for that many rows of the
  // minimum height, plus the frame and any horizontal bar that is always on.
  if (minShownRows_ <= 0) return hint;
  int height = minShownRows_ * MinRowHeight() + 2 * frameWidth();
  if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) height += horizontalScrollBar()->sizeHint().height();
  hint.setHeight(std::max(hint.height(), height));
  return hint;
}

void TNewStrGrid::changeEvent(QEvent* Event) {
  QTableView::changeEvent(Event);
  // Rows of another font need another room.
  if (Event->type() == QEvent::FontChange && minShownRows_ > 0) updateGeometry();
}

// Percents are of ClientWidth and start at grid column 0, which is the row heads' width when there
// is a fixed column. The last column takes what is left, so rounding leaves no gap: a width of 503
// with 30, 30 and 40 gives 150, 150 and 203. An empty list changes nothing.
void TNewStrGrid::FitColumns(const std::vector<int>& Percents) {
  const int width = ClientWidth();
  int used = 0;
  int col = 0;
  for (const int percent : Percents) {
    const bool last = col + 1 == static_cast<int>(Percents.size());
    const int w = last ? width - used : width * percent / 100;
    SetColWidth(col++, w);
    used += w;
  }
}

void TNewStrGrid::resizeEvent(QResizeEvent* Event) {
  QTableView::resizeEvent(Event);
  // The viewport's size changes come here too; only the grid's own count.
  if (size() == notifiedSize_) return;
  notifiedSize_ = size();
  if (OnResize) OnResize(this);
}

// A click counts as refused only when it lands on a cell other than the current one that MaySelect
// turns down; a click on empty space or on the current cell is not refused.
bool TNewStrGrid::RefusesClick(QMouseEvent* Event) const {
  const QModelIndex index = indexAt(Event->position().toPoint());
  return index.isValid() && index != currentIndex() && !MaySelect(index);
}

// A refused click still gives the grid the focus but neither moves the current cell nor starts a
// selection.
void TNewStrGrid::mousePressEvent(QMouseEvent* Event) {
  if (!RefusesClick(Event)) return QTableView::mousePressEvent(Event);
  setFocus(Qt::MouseFocusReason);
  Event->accept();
}

// This also keeps a double click from opening an editor on the refused cell.
void TNewStrGrid::mouseDoubleClickEvent(QMouseEvent* Event) {
  if (!RefusesClick(Event)) return QTableView::mouseDoubleClickEvent(Event);
  Event->accept();
}

// A key move that would land on a refused cell leaves the current cell where it is.
QModelIndex TNewStrGrid::moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) {
  const QModelIndex next = QTableView::moveCursor(Action, Modifiers);
  if (next.isValid() && next != currentIndex() && !MaySelect(next)) return currentIndex();
  return next;
}

void TNewStrGrid::currentChanged(const QModelIndex& Current, const QModelIndex& Previous) {
  // Qt would write the text of the cell left; here it goes as leaving a cell goes.
  if (QWidget* editor = indexWidget(Previous); editor != nullptr)
    static_cast<TNewGridDelegate*>(itemDelegate())->Leave(editor);
  QTableView::currentChanged(Current, Previous);
}

// Typing does not jump to a cell that starts with the typed text; with goEditing the key opens the
// editor instead.
void TNewStrGrid::keyboardSearch(const QString&) {}

bool TNewStrGrid::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == corner_ && Event->type() == QEvent::Paint) {
    PaintCorner(corner_);
    return true;
  }
  return QTableView::eventFilter(Watched, Event);
}

void TNewStrGrid::PaintCorner(QAbstractButton* Corner) {
  // The top-left fixed cell: the head of the row heads.
  QStylePainter painter(Corner);
  QStyleOptionHeader option;
  option.initFrom(Corner);
  // Drawn as the other heads, though the corner takes no clicks.
  option.state |= QStyle::State_Enabled;
  option.palette.setCurrentColorGroup(QPalette::Active);
  option.rect = Corner->rect();
  option.position = QStyleOptionHeader::OnlyOneSection;
  option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  // The corner's text is read from the current model each time it is painted.
  option.text = model_->Cell(0, 0);
  painter.drawControl(QStyle::CE_Header, option);
}
