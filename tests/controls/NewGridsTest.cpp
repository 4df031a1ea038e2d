// The string grid on the offscreen platform, driven by mouse and keys.
#include "controls/NewGrids.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>
#include <map>
#include <utility>
#include <vector>

namespace {

const QColor kBase(255, 255, 255);
const QColor kSelect(0, 0, 128);
const QColor kSelectText(255, 255, 0);

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

// The region a widget was asked to paint, all paint events together.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
  QRegion region;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// Cells that remember what was committed; a text "bad" is refused, and a
// cell in column 1 can never be typed into.
class RecordingCells : public TGridModel {
 public:
  RecordingCells() { SetShape(4, 5, 1, 1); }
  QString Cell(int Col, int Row) const override {
    const auto it = values.find({Col, Row});
    return it != values.end() ? it->second : QString("%1/%2").arg(Col).arg(Row);
  }
  // The row is ignored, so every cell of column 1 refuses an editor, whatever its row.
  bool CanEdit(int Col, int) const override { return Col != 1; }
  bool Commit(int Col, int Row, const QString& Text) override {
    // Every attempt is recorded, refused ones included, so a test can tell that Commit ran apart
    // from whether the value changed.
    commits.emplace_back(Col, Row, Text);
    if (Text == "bad") {
      emit Refused("not a number");
      return false;
    }
    // The angle brackets make a stored value differ from the typed text: typing "12,5" stores and
    // shows "<12,5>".
    values[{Col, Row}] = "<" + Text + ">";
    return true;
  }
  std::map<std::pair<int, int>, QString> values;
  std::vector<std::tuple<int, int, QString>> commits;
};

class Grid : public ::testing::Test {
 protected:
  // Fixing Base and both selection colours here lets every pixel check compare against the three
  // constants above.
  Grid() {
    QPalette colours = grid.palette();
    colours.setColor(QPalette::Base, kBase);
    grid.setPalette(colours);
    grid.SetSelectColor(kSelect);
    grid.SetSelectTextColor(kSelectText);
    grid.resize(400, 200);
  }

  void ShowFocused() {
    grid.show();
    grid.activateWindow();
    // The wait comes before setFocus, since focus is only kept by an active window; EXPECT lets a
    // failed wait still run the rest of the test.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&grid));
    grid.setFocus();
    EXPECT_TRUE(grid.hasFocus());
  }

  // The background of a cell, away from its text and its focus frame.
  QColor Background(int col, int row) {
    // Grabbing renders the viewport into an image, so the pixels can be read without a real
    // screen.
    const QImage shot = grid.viewport()->grab().toImage();
    const QRect cell = grid.CellRect(col, row);
    // Three quarters across and halfway down keeps the sample away from left-placed text and from
    // the frame on the left edge: a cell at x 0 and 64 wide is sampled at x 48.
    return shot.pixelColor(cell.left() + cell.width() * 3 / 4, cell.center().y());
  }

  // The point is given in viewport coordinates, the same ones CellRect uses for the grab.
  void Click(int col, int row) { QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(col, row).center()); }

  // Keys as typed: each goes where the focus is, the editor once typing opened it.
  static void Type(const QString& text) {
    // The focus widget is looked up again for each character, so the first key reaches the grid
    // and opens the editor, and the rest reach the editor.
    for (const QChar ch : text)
      QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }

  // The open in-place editor, nullptr when there is none.
  static QLineEdit* Editor() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

  TNewStrGrid grid;
};

TEST_F(Grid, SelectedCellsTakeTheSelectionColoursByTheFocusRule) {
  const struct {
    const char* name;
    TGridOptions options;
    bool focused;
    QColor current, restOfRow, otherRow;
  } cases[] = {
      {"row select paints the whole row, focused cell too", goRowSelect, true, kSelect, kSelect, kBase},
      {"a focused single cell keeps the normal colour", 0, true, kBase, kBase, kBase},
      {"the current cell of a grid without focus is selected", 0, false, kSelect, kBase, kBase},
      {"draw-focus-selected paints the focused cell", goDrawFocusSelected, true, kSelect, kBase, kBase},
  };
  // With one fixed column and row, (2, 2) and (3, 2) are body cells in the same row, and (2, 1) is
  // a body cell in another row.
  grid.SetShape(4, 4, 1, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    grid.SetOptions(c.options);
    if (c.focused) {
      ShowFocused();
    } else {
      // Focus from an earlier case would otherwise stay, since the same grid runs all cases.
      grid.clearFocus();
      grid.show();
    }
    // The current cell is set after the focus change, so the grab shows the colours for this
    // case's focus state.
    ASSERT_TRUE(grid.SetCurrentCell(2, 2));
    EXPECT_EQ(grid.hasFocus(), c.focused);
    EXPECT_EQ(Background(2, 2), c.current);
    EXPECT_EQ(Background(3, 2), c.restOfRow);
    EXPECT_EQ(Background(2, 1), c.otherRow);
  }
}

TEST_F(Grid, SelectedTextTakesTheSelectionTextColour) {
  grid.SetShape(3, 3, 1, 1);
  grid.SetCells(1, 1, QString(20, QChar(0x2588)));  // a row of full blocks covers the cell
  grid.SetOptions(goRowSelect);
  grid.show();
  ASSERT_TRUE(grid.SetCurrentCell(1, 1));
  const QImage shot = grid.viewport()->grab().toImage();
  const QRect cell = grid.CellRect(1, 1);
  // Eight pixels in from the left lands on the blocks rather than on the cell's margin or frame.
  EXPECT_EQ(shot.pixelColor(cell.left() + 8, cell.center().y()), kSelectText);
}

TEST_F(Grid, ANewSelectionColourRepaintsAndTheSameOneDoesNot) {
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  // Pending paints from showing are flushed first, so the counter starts at zero.
  QApplication::processEvents();
  PaintCounter paints(grid.viewport());
  // These are the fixture's own colours; setting them again must schedule no paint.
  grid.SetSelectColor(kSelect);
  grid.SetSelectTextColor(kSelectText);
  QApplication::processEvents();
  EXPECT_EQ(paints.count, 0);

  grid.SetSelectColor(Qt::red);
  // Repainting is queued, so the test waits for it instead of checking at once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }));
  EXPECT_EQ(grid.SelectColor(), QColor(Qt::red));
  paints.count = 0;
  grid.SetSelectTextColor(Qt::green);
  EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }));
  EXPECT_EQ(grid.SelectTextColor(), QColor(Qt::green));
}

TEST_F(Grid, OnResizeRunsOncePerSizeChange) {
  // With no handler assigned, the resize must run without one.
  grid.resize(300, 150);  // no handler: nothing else happens
  std::vector<QSize> seen;
  grid.OnResize = [&](QObject* sender) {
    EXPECT_EQ(sender, &grid);
    seen.push_back(grid.size());
  };
  grid.show();
  // Calls made while showing are dropped, so only the resizes below are checked.
  seen.clear();
  // The repeated 320x160 must not fire again, and 500x90 changes the height alone, so three calls
  // are expected from four resizes.
  for (const QSize size : {QSize(320, 160), QSize(320, 160), QSize(500, 160), QSize(500, 90)}) {
    grid.resize(size);
    QApplication::processEvents();
  }
  EXPECT_EQ(seen, std::vector<QSize>({QSize(320, 160), QSize(500, 160), QSize(500, 90)}));
}

TEST_F(Grid, FixedRowAndColumnAreTheHeadsAndCannotBeSelected) {
  // Columns 0 and 1 and row 0 are fixed.
  grid.SetShape(4, 6, 2, 1);
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 4; ++col) grid.SetCells(col, row, QString("%1,%2").arg(col).arg(row));
  EXPECT_EQ(grid.Cells(3, 5), "3,5");
  // Header sections are grid indices less one: section 0 holds row 0 of column 1, and vertical
  // section 4 holds column 0 of row 5.
  EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal), "1,0");
  EXPECT_EQ(grid.model()->headerData(4, Qt::Vertical), "0,5");
  EXPECT_FALSE(grid.SetCurrentCell(0, 3));  // a head
  EXPECT_FALSE(grid.SetCurrentCell(1, 3));  // the second fixed column
  EXPECT_FALSE(grid.SetCurrentCell(2, 0));
  EXPECT_TRUE(grid.SetCurrentCell(2, 3));
  grid.show();
  // A click on the fixed column 1 leaves the current cell at (2, 3).
  Click(1, 4);
  EXPECT_EQ(std::make_pair(grid.Col(), grid.Row()), std::make_pair(2, 3));
  Click(3, 4);
  EXPECT_EQ(std::make_pair(grid.Col(), grid.Row()), std::make_pair(3, 4));
  // From column 3, the first Left reaches 2; the second has no selectable cell to go to.
  QTest::keyClick(&grid, Qt::Key_Left);
  QTest::keyClick(&grid, Qt::Key_Left);
  EXPECT_EQ(grid.Col(), 2);  // the cursor stops at the fixed column

  // Without fixed cells there are no heads; the texts within a new shape stay.
  grid.SetShape(3, 3, 0, 0);
  // With no fixed cells the heads are hidden, and (0, 0) becomes selectable.
  EXPECT_FALSE(grid.horizontalHeader()->isVisible());
  EXPECT_FALSE(grid.verticalHeader()->isVisible());
  EXPECT_EQ(grid.Cells(2, 2), "2,2");
  EXPECT_TRUE(grid.SetCurrentCell(0, 0));

  // Sizes of the heads go by the fixed cells they show.
  grid.SetShape(3, 20, 1, 1);
  // The default applies to each row not set on its own, so row 19 gives 17 while row 0 keeps 30.
  grid.SetDefaultRowHeight(17);
  grid.SetRowHeight(0, 30);
  grid.SetColWidth(0, 40);
  grid.SetColWidth(2, 70);
  EXPECT_EQ(grid.RowHeight(0), 30);
  EXPECT_EQ(grid.RowHeight(19), 17);
  EXPECT_EQ(grid.ColWidth(0), 40);
  EXPECT_EQ(grid.ColWidth(2), 70);
}

TEST_F(Grid, OnSelectCellKeepsTheCurrentCellFromRefusedCells) {
  grid.SetShape(4, 4, 1, 1);
  // Only (2, 2) is refused; every other cell may become current.
  grid.OnSelectCell = [](int col, int row) { return !(col == 2 && row == 2); };
  grid.show();
  ASSERT_TRUE(grid.SetCurrentCell(1, 2));
  EXPECT_FALSE(grid.SetCurrentCell(2, 2));
  Click(2, 2);
  EXPECT_EQ(grid.Col(), 1);
  // Right from (1, 2) would reach the refused (2, 2), so the cursor stays; Down reaches the
  // allowed (1, 3).
  QTest::keyClick(&grid, Qt::Key_Right);
  EXPECT_EQ(grid.Col(), 1);
  QTest::keyClick(&grid, Qt::Key_Down);
  EXPECT_EQ(std::make_pair(grid.Col(), grid.Row()), std::make_pair(1, 3));
}

TEST_F(Grid, OnlyEnterCommitsATypedText) {
  RecordingCells cells;
  QSignalSpy refused(&cells, &TGridModel::Refused);
  grid.SetModel(&cells);
  grid.SetOptions(goEditing);
  ShowFocused();

  const struct {
    const char* name;
    int col;
    const char* typed;
    int endKey;  // 0: click another cell, -1: the program makes another cell current
    bool committed;
    const char* shown;
  } cases[] = {
      {"enter commits", 2, "12,5", Qt::Key_Return, true, "<12,5>"},
      {"keypad enter commits", 3, "7", Qt::Key_Enter, true, "<7>"},
      {"esc drops the typing", 2, "99", Qt::Key_Escape, false, "<12,5>"},
      {"leaving the cell drops it", 2, "98", 0, false, "<12,5>"},
      {"tab drops it", 2, "97", Qt::Key_Tab, false, "<12,5>"},
      {"an arrow key drops it", 2, "96", Qt::Key_Down, false, "<12,5>"},
      {"another cell made current drops it", 2, "95", -1, false, "<12,5>"},
      {"a refused text leaves the value", 2, "bad", Qt::Key_Return, true, "<12,5>"},
  };
  // Cases run in order on one model: the value shown for column 2 after the first case, "<12,5>",
  // is what each later case for that column must leave.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cells.commits.clear();
    // Row 1 is the first body row, since row 0 is fixed.
    ASSERT_TRUE(grid.SetCurrentCell(c.col, 1));
    Type(c.typed);  // typing opens the editor on the cell
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), c.typed);
    if (c.endKey > 0)
      QTest::keyClick(editor, static_cast<Qt::Key>(c.endKey));
    else if (c.endKey < 0)
      grid.SetCurrentCell(3, 3);
    else
      Click(3, 3);
    // Lets a closing editor finish and a commit arrive before the checks.
    QApplication::processEvents();
    EXPECT_EQ(cells.commits.empty(), !c.committed);
    if (c.committed) {
      ASSERT_FALSE(cells.commits.empty());
      // A refused "bad" is still committed, that is, passed to Commit, but the shown value stays
      // unchanged.
      EXPECT_EQ(cells.commits.back(), std::make_tuple(c.col, 1, QString(c.typed)));
    }
    EXPECT_EQ(grid.Cells(c.col, 1), c.shown);
    EXPECT_EQ(Editor(), nullptr);
  }
  EXPECT_EQ(refused.count(), 1);

  // No editor where the model or the options do not allow one.
  cells.commits.clear();
  // Column 1 refuses editing in the model, and then clearing the options removes editing
  // everywhere.
  ASSERT_TRUE(grid.SetCurrentCell(1, 1));
  Type("5");
  EXPECT_EQ(Editor(), nullptr);
  grid.SetOptions(0);
  ASSERT_TRUE(grid.SetCurrentCell(2, 2));
  Type("5");
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_TRUE(cells.commits.empty());
}

// A grid of its own texts keeps what was typed in the cell, whichever way
// the operator leaves it; only Esc drops it.
TEST_F(Grid, APlainStringGridKeepsTheTextTypedWhenTheCellIsLeft) {
  grid.SetOptions(goEditing);
  ShowFocused();
  const struct {
    const char* name;
    int endKey;  // 0: click another cell
    const char* kept;
  } cases[] = {
      {"a click on another cell", 0, "typed"},
      {"an arrow key", Qt::Key_Up, "typed"},
      {"tab", Qt::Key_Tab, "typed"},
      {"enter", Qt::Key_Return, "typed"},
      {"esc", Qt::Key_Escape, "before"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same text, so the Esc case can show "before" was kept.
    grid.SetCells(2, 2, "before");
    ASSERT_TRUE(grid.SetCurrentCell(2, 2));
    Type("typed");
    ASSERT_NE(Editor(), nullptr);
    if (c.endKey != 0)
      QTest::keyClick(Editor(), static_cast<Qt::Key>(c.endKey));
    else
      Click(3, 3);
    QApplication::processEvents();
    EXPECT_EQ(grid.Cells(2, 2), c.kept);
    EXPECT_EQ(Editor(), nullptr);
  }
}

TEST_F(Grid, ARefreshRepaintsOnlyTheCellsWhoseTextChanged) {
  RecordingCells cells;
  grid.SetModel(&cells);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  // Paints from showing are flushed before the spies and the recorder start.
  QApplication::processEvents();
  QSignalSpy changed(&cells, &QAbstractItemModel::dataChanged);
  QSignalSpy heads(&cells, &QAbstractItemModel::headerDataChanged);
  PaintRecorder painted(grid.viewport());

  // Nothing changed: nothing is repainted.
  cells.CellsChanged();
  QApplication::processEvents();
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(heads.count(), 0);
  EXPECT_TRUE(painted.region.isEmpty());

  // One cell changed: that cell alone is repainted.
  cells.values[{2, 3}] = "new";
  cells.CellsChanged();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !painted.region.isEmpty(); }));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].value<QModelIndex>(), cells.CellIndex(2, 3));
  EXPECT_EQ(changed[0][1].value<QModelIndex>(), cells.CellIndex(2, 3));
  // Taking the cell's rectangle from the painted region leaves nothing, so no paint fell outside
  // that cell.
  EXPECT_TRUE((painted.region - QRegion(grid.CellRect(2, 3))).isEmpty());
  EXPECT_EQ(heads.count(), 0);
  // A row head changed: that head alone.
  cells.values[{0, 2}] = "head";
  cells.CellsChanged();
  EXPECT_EQ(changed.count(), 1);
  ASSERT_EQ(heads.count(), 1);
  EXPECT_EQ(heads[0][0].value<Qt::Orientation>(), Qt::Vertical);
  EXPECT_EQ(heads[0][1].toInt(), 1);
  EXPECT_EQ(grid.model()->headerData(1, Qt::Vertical), "head");

  // The columns and rows asked for, and no others.
  changed.clear();
  cells.values[{1, 1}] = "left";
  cells.values[{3, 4}] = "right";
  // (1, 1) changed too, but only column 3 is asked for, so only (3, 4) is reported.
  cells.ColumnsChanged(3, 3);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].value<QModelIndex>(), cells.CellIndex(3, 4));
  // Rows 0 to 2 include row 1, so (1, 1) is now reported as the second change.
  cells.RowsChanged(0, 2);
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed[1][0].value<QModelIndex>(), cells.CellIndex(1, 1));
}

TEST_F(Grid, AnOpenEditorKeepsWhatIsTypedWhileItsCellChanges) {
  RecordingCells cells;
  grid.SetModel(&cells);
  grid.SetOptions(goEditing);
  ShowFocused();
  ASSERT_TRUE(grid.SetCurrentCell(2, 1));
  Type("1");
  QLineEdit* editor = Editor();
  ASSERT_NE(editor, nullptr);
  // The cell's source changes, as the next data cycle changes it, however
  // the change is told.
  cells.values[{2, 1}] = "from the source";
  cells.CellsChanged();
  // Both a whole-model and a single-cell dataChanged are sent directly, besides CellsChanged, so
  // each way of telling the change is covered.
  emit cells.dataChanged(cells.index(0, 0), cells.index(cells.rowCount() - 1, cells.columnCount() - 1));
  emit cells.dataChanged(cells.CellIndex(2, 1), cells.CellIndex(2, 1));
  // The same editor object stays open with its text, and typing continues it into "12".
  ASSERT_EQ(Editor(), editor);
  EXPECT_EQ(editor->text(), "1");
  Type("2");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(cells.commits.back(), std::make_tuple(2, 1, QString("12")));
}

TEST_F(Grid, TheFocusedCellAndItsEditorAreFramed) {
  grid.SetShape(4, 4, 1, 1);
  // The frame is expected in the text colour, so the font colour is set to a constant the test can
  // find.
  grid.SetFontColor(kSelect);
  ShowFocused();
  ASSERT_TRUE(grid.SetCurrentCell(2, 2));
  // Samples the left edge at mid height, where a frame line would be drawn.
  const auto edgeOf = [](const QImage& shot, const QRect& cell) {
    return shot.pixelColor(cell.left(), cell.center().y());
  };
  QImage shot = grid.viewport()->grab().toImage();
  EXPECT_EQ(edgeOf(shot, grid.CellRect(2, 2)), kSelect);  // framed in the text's colour
  EXPECT_EQ(edgeOf(shot, grid.CellRect(3, 2)), kBase);    // its neighbour is not
  // Without options, the focused cell keeps the normal background, as in the colour test.
  EXPECT_EQ(Background(2, 2), kBase);

  // The editor that typing opens is framed the same way.
  grid.SetOptions(goEditing);
  Type("x");
  QLineEdit* editor = Editor();
  ASSERT_NE(editor, nullptr);
  shot = editor->grab().toImage();
  EXPECT_EQ(edgeOf(shot, editor->rect()), kSelect);
  // The editor's right edge is checked too, so the frame is seen on both sides.
  EXPECT_EQ(shot.pixelColor(editor->width() - 1, editor->height() / 2), kSelect);
}

TEST_F(Grid, TypingSearchesNothing) {
  grid.SetShape(3, 4, 1, 1);
  // "zed" sits in row 3; typing "z" must not move the cursor there.
  grid.SetCells(1, 3, "zed");
  ShowFocused();
  ASSERT_TRUE(grid.SetCurrentCell(1, 1));
  Type("z");
  EXPECT_EQ(std::make_pair(grid.Col(), grid.Row()), std::make_pair(1, 1));
}

TEST_F(Grid, OwnTextsAreTypedIntoAndKeptBesideAnotherModel) {
  grid.SetShape(3, 3, 1, 1);
  grid.SetOptions(goEditing);
  ShowFocused();
  ASSERT_TRUE(grid.SetCurrentCell(2, 2));
  // Cyrillic letters check that non-ASCII key text reaches the editor and the stored cell.
  Type("Qраб");
  QTest::keyClick(Editor(), Qt::Key_Return);
  EXPECT_EQ(grid.Cells(2, 2), "Qраб");

  RecordingCells cells;
  // The model's texts and shape replace the grid's own; passing nullptr brings back the typed text
  // and the 3 columns.
  grid.SetModel(&cells);
  EXPECT_EQ(grid.Cells(2, 2), "2/2");
  EXPECT_EQ(grid.ColCount(), 4);
  grid.SetModel(nullptr);
  EXPECT_EQ(grid.Cells(2, 2), "Qраб");
  EXPECT_EQ(grid.ColCount(), 3);
}

}  // namespace
