// The constants page of the station window, edited as an operator edits it,
// against the window's own engine.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>

#include <QProgressBar>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "station/pages/ConstGridModels.h"
#include "station/pages/ConstPage.h"
#include "station/pages/TrendPage.h"
#include "tests/station/WindowFixture.h"

namespace {

class ConstPageTest : public PagesFixture {
 protected:
  station::ConstPage& Page() { return window->ConstBuilt(); }
  void ShowConstPage() {
    window->PageControl1->setCurrentWidget(window->TabSheet3);
    QApplication::processEvents();
  }

  // A text typed into a cell and ended by a key; false when the cell could
  // not be selected or typed into.
  bool TypeInto(TNewStrGrid* grid, int col, int row, const QString& text, Qt::Key end = Qt::Key_Return) {
    if (!grid->SetCurrentCell(col, row)) return false;
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (editor == nullptr) return false;
    editor->clear();
    Type(text);
    QTest::keyClick(editor, end);
    return true;
  }

  // Enter in a single edit.
  static void EnterInto(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  int LogLines() { return Engine().ListIzmen().Count(); }

  // A calibration command of the tab shown.
  void Command(int tab, int item) {
    Page().TprPageControl->setCurrentIndex(tab);
    Page().TprKoefCombo->setCurrentIndex(item);
    QTest::mouseClick(Page().TprKoefButton, Qt::LeftButton);
  }

  // The named values the engine hands the module line from now on.
  void RecordSent() {
    auto toLine = Engine().OnSendStrData;
    Engine().OnSendStrData = [this, toLine](QObject* sender, const std::string& text) {
      sent.push_back(text);
      toLine(sender, text);
    };
  }
  std::vector<std::string> sent;
};

TEST_F(ConstPageTest, EveryGridCommitsANumberAndRefusesTheRest) {
  UseLines(2);
  Grant(true, 0);
  ShowWindow();
  ShowConstPage();
  station::ConstPage& page = Page();
  const struct {
    const char* name;
    TNewStrGrid* grid;
    int col, row;
    const char* typed;
    Qt::Key end;
    const char* shown;                 // the cell afterwards
    std::function<double()> kept;      // the engine's value afterwards
    double expected;
    bool refused;
  } cases[] = {
      {"configuration row 16 is item 19", page.CfgGrid, 1, 16, "1", Qt::Key_Return, "1",
       [&] { return Engine().GetCstSum(19); }, 1, false},
      {"configuration: not an integer", page.CfgGrid, 1, 16, "abc", Qt::Key_Return, "1",
       [&] { return Engine().GetCstSum(19); }, 1, true},
      {"configuration: the marker of a non-integer", page.CfgGrid, 1, 10, "-1093485", Qt::Key_Return, "0",
       [&] { return Engine().GetCstSum(10); }, 0, true},
      {"configuration: a shift of 10 hours is refused", page.CfgGrid, 1, 12, "10", Qt::Key_Return, "8",
       [&] { return Engine().GetCstSum(12); }, 8, true},
      {"configuration row 19 is item 25", page.CfgGrid, 1, 19, "2", Qt::Key_Return, "2",
       [&] { return Engine().GetCstSum(25); }, 2, false},
      {"limit 9", page.RabPredGrid, 1, 10, "950,5", Qt::Key_Return, "950,5",
       [&] { return Engine().GetAlarmCom(9); }, 950.5, false},
      {"limit: not a number", page.RabPredGrid, 1, 10, "9x", Qt::Key_Return, "950,5",
       [&] { return Engine().GetAlarmCom(9); }, 950.5, true},
      {"Esc drops what was typed", page.RabPredGrid, 1, 10, "777", Qt::Key_Escape, "950,5",
       [&] { return Engine().GetAlarmCom(9); }, 950.5, false},
      {"densitometer B's K18", page.CstPltGrid, 2, 4, "1,5E-3", Qt::Key_Return, "0,0015",
       [&] { return Engine().GetKoefDns(1, 3); }, 0.0015, false},
      {"densitometer: a typo is not 0", page.CstPltGrid, 2, 4, "O,1", Qt::Key_Return, "0,0015",
       [&] { return Engine().GetKoefDns(1, 3); }, 0.0015, true},
      {"viscometer A's V1", page.CstVskGrid, 1, 2, "-3,25", Qt::Key_Return, "-3,25",
       [&] { return Engine().GetKoefVsk(0, 1); }, -3.25, false},
      {"viscometer: not a number", page.CstVskGrid, 1, 2, "", Qt::Key_Return, "-3,25",
       [&] { return Engine().GetKoefVsk(0, 1); }, -3.25, true},
      {"range 2's A into the working copy", page.KoefTprGrid, 2, 2, "1,25", Qt::Key_Return, "1,25",
       [&] { return Engine().GetCopyAbc(1, 2); }, 1.25, false},
      {"table: not a number", page.KoefTprGrid, 3, 2, "b", Qt::Key_Return, "0,000",
       [&] { return Engine().GetCopyAbc(1, 3); }, 0, true},
      {"point 0's K", page.PntTprGrid, 1, 1, "950,25", Qt::Key_Return, "950,25",
       [&] { return Engine().GetPointTpr(0, 1, 0); }, 950.25, false},
      {"point 3's F/nu", page.PntTprGrid, 2, 2, "12", Qt::Key_Return, "12",
       [&] { return Engine().GetPointTpr(0, 0, 3); }, 12, false},
      {"points: not a number", page.PntTprGrid, 3, 2, "K", Qt::Key_Return, "0,000",
       [&] { return Engine().GetPointTpr(0, 1, 3); }, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window->StatusBar->clearMessage();
    if (c.grid == page.KoefTprGrid || c.grid == page.PntTprGrid)
      page.TprPageControl->setCurrentIndex(c.grid == page.KoefTprGrid ? 0 : 1);
    else
      page.CstPageControl->setCurrentWidget(c.grid);
    QApplication::processEvents();
    ASSERT_TRUE(TypeInto(c.grid, c.col, c.row, c.typed, c.end));
    EXPECT_EQ(c.grid->Cells(c.col, c.row), c.shown);
    EXPECT_DOUBLE_EQ(c.kept(), c.expected);
    EXPECT_EQ(!window->StatusBar->currentMessage().isEmpty(), c.refused) << window->StatusBar->currentMessage().toStdString();
  }

  // The borders of the ranges stay joined: a new Fnumax of 25 in range 2 is
  // range 3's Fnumin and manual border 1; a new Fnumin of range 2 is range 1's Fnumax.
  ASSERT_TRUE(TypeInto(page.KoefTprGrid, 1, 2, "25"));
  EXPECT_EQ(page.KoefTprGrid->Cells(0, 3), "25");
  EXPECT_EQ(Engine().GetCopyAbc(2, 0), 25);
  EXPECT_EQ(Engine().GetRuchAbc(1), 25);
  ASSERT_TRUE(TypeInto(page.KoefTprGrid, 0, 2, "12,5"));
  EXPECT_EQ(page.KoefTprGrid->Cells(1, 1), "12,5");
  EXPECT_EQ(Engine().GetCopyAbc(0, 1), 12.5);
  EXPECT_EQ(Engine().GetRuchAbc(0), 12.5);
  // Fnumin of range 1 and Fnumax of range 4 have no neighbour.
  ASSERT_TRUE(TypeInto(page.KoefTprGrid, 1, 4, "99"));
  EXPECT_EQ(Engine().GetRuchAbc(2), 0);
  // The working copy only: the line's stored table is as it was.
  EXPECT_EQ(Engine().GetKoefTpr(0, 1, 1), 0);
}

TEST_F(ConstPageTest, NewNumberOfLinesLaysThePagesOutAgain) {
  UseLines(4);
  Grant(true, 0);
  ShowWindow();
  ShowConstPage();
  ASSERT_TRUE(TypeInto(Page().CfgGrid, 1, 1, "6"));
  EXPECT_EQ(window->CntLines, 6);
  EXPECT_EQ(MgGrid().RowCount(), 6 * 14 + 42);
  EXPECT_EQ(window->RpPageBuilt().ComboGridPribor->count(), 7);
  EXPECT_EQ(window->TrendBuilt().ComboChartPribor->count(), 7);
  EXPECT_EQ(Oper().MgChart->Labels().size(), 6);
  EXPECT_EQ(Page().NomerLinUpDown->maximum(), 6);
  // The samples per batch are the sampler gauge's end.
  ASSERT_TRUE(TypeInto(Page().CfgGrid, 1, 13, "120"));
  EXPECT_EQ(window->TrendBuilt().ProbaGauge->maximum(), 120);
}

TEST_F(ConstPageTest, WhatEachLevelMayEdit) {
  UseLines(2);
  ShowWindow();
  ShowConstPage();
  station::ConstPage& page = Page();
  const int meter = Engine().GetCstTpr(0, 0);
  // Without a password only the next shift's plan.
  Grant(false, -1);
  EXPECT_FALSE(page.CfgGrid->SetCurrentCell(1, 3));
  EXPECT_TRUE(page.ZavNomerTprEdit->isReadOnly());
  EXPECT_TRUE(page.NomerQenEdit->isReadOnly());
  EXPECT_TRUE(page.TekSmenEdit->isReadOnly());
  EXPECT_FALSE(page.SaveAllButton->isEnabled());
  EXPECT_FALSE(page.TprKoefButton->isEnabled());
  EXPECT_FALSE(page.cbDatchTempTpr->isEnabled());
  EnterInto(page.SledSmenEdit, "150");
  EXPECT_EQ(Engine().GetCstPrb(0), 150);
  EnterInto(page.SledSmenEdit, "l50");  // a typo is refused, not 0
  EXPECT_EQ(Engine().GetCstPrb(0), 150);
  EXPECT_EQ(page.SledSmenEdit->text(), "150");
  EnterInto(page.TekSmenEdit, "90");
  EXPECT_NE(Engine().GetCstPrb(1), 90);
  page.VidTprUpDown->setValue(1);
  EXPECT_EQ(Engine().GetCstTpr(0, 2), 0);
  EXPECT_EQ(page.VidTprUpDown->value(), 0);

  // Level 2: the grids and the meter kind, not the line's meter data nor the commands.
  Grant(true, 2);
  EXPECT_TRUE(page.CfgGrid->SetCurrentCell(1, 3));
  EXPECT_EQ(page.CfgGrid->FontColor(), window->EditColor);
  page.VidTprUpDown->setValue(1);
  EXPECT_EQ(Engine().GetCstTpr(0, 2), 1);
  EXPECT_EQ(page.VidTprPanel->text(), "О");
  EnterInto(page.ZavNomerTprEdit, "4711");
  EXPECT_EQ(Engine().GetCstTpr(0, 0), meter);
  EXPECT_EQ(page.ZavNomerTprEdit->text(), QString::number(meter));
  EnterInto(page.TekSmenEdit, "90");
  EXPECT_NE(Engine().GetCstPrb(1), 90);
  const double table = Engine().GetCopyAbc(0, 2);
  QTest::mouseClick(page.TprKoefButton, Qt::LeftButton);
  EXPECT_EQ(Engine().GetCopyAbc(0, 2), table);

  // Level 1: the line's meter data, the current plan, not the station number.
  Grant(true, 1);
  EnterInto(page.ZavNomerTprEdit, "4711");
  EXPECT_EQ(Engine().GetCstTpr(0, 0), 4711);
  EnterInto(page.DiamTprEdit, "-5");  // refused by the engine
  EXPECT_EQ(page.DiamTprEdit->text(), QString::number(Engine().GetCstTpr(0, 1)));
  EnterInto(page.QmaxTprEdit, "620");
  EXPECT_EQ(Engine().GetAlarmTpr(0, 0), 620);
  EnterInto(page.TekSmenEdit, "90");
  EXPECT_EQ(Engine().GetCstPrb(1), 90);
  EnterInto(page.NomerQenEdit, "77");
  EXPECT_NE(Engine().GetCstSum(0), 77);
  // Level 0: the station number too.
  Grant(true, 0);
  EnterInto(page.NomerQenEdit, "77");
  EXPECT_EQ(Engine().GetCstSum(0), 77);
  EXPECT_EQ(page.NomerQenEdit->text(), "77");
}

TEST_F(ConstPageTest, KeysTypedWithoutAPasswordMakeNoCellCurrent) {
  UseLines(4);
  ShowWindow();
  ShowConstPage();
  Grant(false, -1);
  TNewStrGrid* grid = Page().CfgGrid;
  ASSERT_EQ(grid->Cells(0, 3), "Плотномер A");
  ASSERT_EQ(grid->Cells(1, 11), "2");  // "Длит.цикла, ч", which a search for "2" would find
  const int scrolled = grid->verticalScrollBar()->value();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 3).center());
  Type("2");
  EXPECT_EQ(grid->Row(), -1);
  EXPECT_EQ(grid->verticalScrollBar()->value(), scrolled);
  // With a password, keys typed without a click still edit nothing.
  Grant(true, 0);
  const int logged = LogLines();
  Type("5");
  if (QApplication::focusWidget() != grid) Enter();
  EXPECT_EQ(grid->Row(), -1);
  EXPECT_EQ(Engine().GetCstSum(11), 2);
  EXPECT_EQ(LogLines(), logged);
}

TEST_F(ConstPageTest, TheCellBeingEditedIsFramedAndARefusalSaysTheRangeUntilTheNextInput) {
  UseLines(2);
  Grant(true, 0);
  ShowWindow();
  ShowConstPage();
  station::ConstPage& page = Page();
  QStatusBar& status = *window->StatusBar;

  // The cell clicked is framed in the colour of what may be edited, and so is its editor.
  TNewStrGrid* grid = page.CfgGrid;
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 3).center());
  ASSERT_EQ(grid->Row(), 3);
  const QRect cell = grid->CellRect(1, 3);
  EXPECT_EQ(grid->viewport()->grab().toImage().pixelColor(cell.left(), cell.center().y()), window->EditColor);
  QTest::keyClick(grid, Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->grab().toImage().pixelColor(0, editor->height() / 2), window->EditColor);
  QTest::keyClick(editor, Qt::Key_Escape);

  // A value the engine does not take is refused with the values it takes.
  const struct {
    const char* name;
    std::function<void()> type;
    const char* said;  // empty: taken, and nothing said
  } inputs[] = {
      {"a shift of 10 hours", [&] { TypeInto(page.CfgGrid, 1, 12, "10"); }, "\"10\" (допустимо 8 или 12)"},
      {"a shift of 12 hours", [&] { TypeInto(page.CfgGrid, 1, 12, "12"); }, ""},
      {"100 samples a batch", [&] { TypeInto(page.CfgGrid, 1, 13, "10"); }, "(допустимо от 30 до 3000)"},
      {"a control line beyond the lines", [&] { TypeInto(page.CfgGrid, 1, 2, "5"); }, "(допустимо от 0 до 2)"},
      {"a maximum temperature of 100 °C",
       [&] {
         page.CstPageControl->setCurrentWidget(page.RabPredGrid);
         TypeInto(page.RabPredGrid, 1, 14, "100");
       },
       "\"100\" (допустимо от -20 до 80)"},
      {"the quality block's K-factor 0", [&] { TypeInto(page.RabPredGrid, 1, 21, "0"); }, "(допустимо больше 0 и до 20000)"},
      {"a maximum temperature of 60 °C", [&] { TypeInto(page.RabPredGrid, 1, 14, "60"); }, ""},
      {"a maximum flow of 20000", [&] { EnterInto(page.QmaxTprEdit, "20000"); }, "(допустимо от 0 до 10000)"},
      {"a maximum flow of 500", [&] { EnterInto(page.QmaxTprEdit, "500"); }, ""},
      {"a diameter below 0", [&] { EnterInto(page.DiamTprEdit, "-5"); }, "(допустимо от 0)"},
      {"a diameter of 200", [&] { EnterInto(page.DiamTprEdit, "200"); }, ""},
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.name);
    input.type();
    const QString said = status.currentMessage();
    if (*input.said == 0)
      EXPECT_TRUE(said.isEmpty()) << said.toStdString();
    else
      EXPECT_TRUE(said.startsWith("Значение вне допустимых пределов: ") && said.endsWith(input.said))
          << said.toStdString();
  }
  EXPECT_EQ(Engine().GetCstSum(12), 12);
  EXPECT_EQ(Engine().GetAlarmCom(13), 60);
  // As the operator sees it: the cell typed into last, framed, and why a value was refused.
  TypeInto(page.RabPredGrid, 1, 14, "100");
  page.RabPredGrid->setFocus();
  SaveShot(window.get(), "const-page-refusal-1366x768.png");

  // A refusal goes when another page shows.
  for (QTabWidget* pages : {page.CstPageControl, page.TprPageControl, window->PageControl1}) {
    EnterInto(page.QmaxTprEdit, "-1");
    ASSERT_FALSE(status.currentMessage().isEmpty());
    pages->setCurrentIndex(pages->currentIndex() == 0 ? 1 : 0);
    EXPECT_TRUE(status.currentMessage().isEmpty()) << pages->tabText(pages->currentIndex()).toStdString();
  }
}

TEST_F(ConstPageTest, LeadingInstrumentsSensorsAndSaving) {
  UseLines(3);
  Engine().SetCstSum(4, 1);
  Grant(true, 0);
  ShowWindow();
  ShowConstPage();
  station::ConstPage& page = Page();
  // The leading densitometer, by the operator.
  page.PlotnomerUpDown->setValue(1);
  EXPECT_EQ(Engine().GetCstSum(22), 1);
  EXPECT_EQ(page.PlotnomerPanel->text(), "B");
  // Under control from the instrument cabinet it snaps back to the one the module line leads with.
  Engine().SetCstSum(21, 1);
  FullRefresh();
  page.PlotnomerUpDown->setValue(0);
  EXPECT_EQ(page.PlotnomerUpDown->value(), 1);
  EXPECT_EQ(Engine().GetCstSum(22), 1);
  Engine().SetCstSum(21, 0);
  // The active sampler changes only when the sampler is changed by the operator.
  page.ProbUpDown->setValue(1);
  EXPECT_EQ(page.ProbUpDown->value(), Engine().GetCstSum(26));

  // The sensor boxes act on every line, and only on the lines that change.
  Engine().SetCstTpr(1, 3, 1);
  const int before = LogLines();
  QTest::mouseClick(page.cbDatchTempTpr, Qt::LeftButton);
  ASSERT_TRUE(page.cbDatchTempTpr->isChecked());
  for (int line = 0; line < 3; ++line) EXPECT_EQ(Engine().GetCstTpr(line, 3), 1) << line;
  EXPECT_EQ(LogLines() - before, 2);

  // Showing the boxes at start acts on no line and logs nothing.
  const int logged = LogLines();
  Restart();
  HoldLine();
  EXPECT_EQ(LogLines(), logged);
  EXPECT_TRUE(window->ConstBuilt().cbDatchTempTpr->isChecked());

  // "Сохранить" writes the constants file.
  std::filesystem::remove(Saved("QenConst.bin"));
  Grant(true, 3);
  QTest::mouseClick(window->ConstBuilt().SaveAllButton, Qt::LeftButton);
  EXPECT_TRUE(std::filesystem::exists(Saved("QenConst.bin")));
}

TEST_F(ConstPageTest, CalibrationStoresSortedPointsFitsTheTableAndSendsTheKFactor) {
  UseLines(2);
  Grant(true, 0);
  ShowWindow();
  ShowConstPage();
  station::ConstPage& page = Page();
  page.NomerLinUpDown->setValue(2);
  ASSERT_EQ(page.SelLine(), 1);
  // An old table of ten points, the last ones to be deleted.
  for (int point = 0; point < 10; ++point) {
    Engine().D.KoefTpr[1].Fnu[point] = 5 + point;
    Engine().D.KoefTpr[1].K[point] = 1000 + point;
  }
  page.LoadPoints();
  page.TprPageControl->setCurrentIndex(1);
  QApplication::processEvents();
  // Nine points typed anew, out of order: F/nu 100, 20, 3, ..., each with its K.
  const char* fnu[] = {"100", "20", "3", "45", "7", "60", "8", "90", "12,5"};
  const char* k[] = {"1201", "1202", "1203", "1204", "1205", "1206", "1207", "1208", "1209"};
  for (int point = 0; point < 9; ++point) {
    ASSERT_TRUE(TypeInto(page.PntTprGrid, 2 * (point % 2), point / 2 + 1, fnu[point]));
    ASSERT_TRUE(TypeInto(page.PntTprGrid, 2 * (point % 2) + 1, point / 2 + 1, k[point]));
  }
  // The tenth point, left from the old table, is deleted from the grid: the
  // later ones move up and the grid's last pair is "0".
  ASSERT_EQ(page.PntTprGrid->Cells(2, 5), "14,000");
  ASSERT_TRUE(page.PntTprGrid->SetCurrentCell(2, 5));
  Command(1, 0);
  EXPECT_EQ(page.PntTprGrid->Cells(2, 5), "0,000");
  EXPECT_EQ(page.PntTprGrid->Cells(2, 20), "0");
  EXPECT_EQ(page.PntTprGrid->Cells(3, 20), "0");

  // Stored: sorted as texts, the tail emptied, every changed value once in the change log.
  const int before = LogLines();
  RecordSent();
  Command(1, 2);
  const QStringList sorted = {"100", "12,5", "20", "3", "45", "60", "7", "8", "90"};
  for (int point = 0; point < 40; ++point) {
    const int row = point / 2 + 1, col = 2 * (point % 2);
    const QString expectedFnu = point < sorted.size() ? sorted[point] : "0";
    EXPECT_EQ(page.PntTprGrid->Cells(col, row), expectedFnu) << point;
  }
  EXPECT_EQ(Engine().GetPointTpr(1, 0, 1), 12.5);
  EXPECT_EQ(Engine().GetPointTpr(1, 1, 1), 1209);
  for (int point = 9; point < 40; ++point) {
    EXPECT_EQ(Engine().GetPointTpr(1, 0, point), 0) << point;  // no point twice
    EXPECT_EQ(Engine().GetPointTpr(1, 1, point), 0) << point;
  }
  // The points typed were stored as typed; the sort moved 7 of 9 pairs and the old tenth point went.
  EXPECT_EQ(LogLines() - before, 2 * 7 + 2);
  const std::string kd = "FE2_KF=" + platform::FormatFixed(Engine().GetKdTpr(1), 3, ',');
  EXPECT_EQ(sent, std::vector<std::string>({kd}));
  EXPECT_EQ(page.KdTprPanel->text(), QString::fromStdString(platform::FormatFixed(Engine().GetKdTpr(1), 2, ',')));
  // Storing again changes nothing and logs nothing.
  const int stored = LogLines();
  Command(1, 2);
  EXPECT_EQ(LogLines(), stored);

  // The automatic fit into the working copy, then the table stored.
  Command(0, 0);
  EXPECT_EQ(Engine().GetCstSum(24), 0);
  EXPECT_NE(Engine().GetCopyAbc(0, 2), 0);
  for (int range = 0; range < 4; ++range)
    for (int coef = 0; coef < 5; ++coef)
      EXPECT_EQ(page.KoefTprGrid->Cells(coef, range + 1),
                QString::fromStdString(platform::FormatFixed(Engine().GetCopyAbc(range, coef), 3, ',')));
  Command(0, 2);
  for (int range = 0; range < 4; ++range)
    for (int coef = 0; coef < 5; ++coef)
      EXPECT_DOUBLE_EQ(Engine().GetKoefTpr(1, range, coef),
                       platform::ParseReal(page.KoefTprGrid->Cells(coef, range + 1).toStdString(), ',').value())
          << range << "/" << coef;
  // "Отменить": the stored table again, the working copy emptied.
  Command(0, 1);
  EXPECT_EQ(Engine().GetCopyAbc(0, 2), 0);
  EXPECT_EQ(page.KoefTprGrid->Cells(2, 1), QString::fromStdString(platform::FormatFixed(Engine().GetKoefTpr(1, 0, 2), 3, ',')));
}

TEST_F(ConstPageTest, TheProversResultsReachTheEngineAndThePage) {
  UseLines(2);
  Page().NomerLinUpDown->setValue(2);
  window->TakeProverData(1, 2, "CopyAbc:\r\n1\r\n2\r\n3\r\nEndCopyAbc",
                         "PointTpr:\r\n10\r\n1150\r\nEndPointTpr");
  EXPECT_EQ(Engine().GetCopyAbc(0, 2), 3);
  EXPECT_EQ(Engine().GetPointTpr(1, 0, 0), 10);
  EXPECT_EQ(Engine().GetPointTpr(1, 1, 0), 1150);
  // The page shows them: the line shown is the proved one.
  EXPECT_EQ(Page().KoefTprGrid->Cells(2, 1), "3,000");
  EXPECT_EQ(Page().PntTprGrid->Cells(0, 1), "10,000");
  EXPECT_EQ(Page().PntTprGrid->Cells(1, 1), "1150,000");
  // Another line shown: the engine takes them, the page stays.
  Page().NomerLinUpDown->setValue(1);
  window->TakeProverData(0, 2, "CopyAbc:\r\n4\r\nEndCopyAbc", "PointTpr:\r\n20\r\n1160\r\nEndPointTpr");
  EXPECT_EQ(Engine().GetPointTpr(1, 0, 1), 20);
  EXPECT_EQ(Page().KoefTprGrid->Cells(0, 1), QString::fromStdString(platform::FormatFixed(Engine().GetKoefTpr(0, 0, 0), 3, ',')));
}

TEST_F(ConstPageTest, Screenshots) {
  UseLines(4);
  // Line 1 calibrated at nine points, its table fitted.
  const double fnu[] = {3, 7, 8, 12.5, 20, 45, 60, 90, 100};
  for (int point = 0; point < 9; ++point) Engine().AddPairPointTpr(0, fnu[point], 1210 - point * 1.5);
  Restart();
  HoldLine();
  Engine().RecalcAbc(0, true);
  Grant(true, 0);
  Page().ShowKoefTpr(true);
  for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
    ShowWindow(size);
    ShowConstPage();
    const QString suffix = QString("-%1x%2.png").arg(size.width()).arg(size.height());
    SaveShot(window.get(), "const-page" + suffix);
    Page().CstPageControl->setCurrentIndex(1);
    Page().TprPageControl->setCurrentIndex(1);
    SaveShot(window.get(), "const-page-limits-points" + suffix);
    Page().CstPageControl->setCurrentIndex(0);
    Page().TprPageControl->setCurrentIndex(0);
  }
}

}  // namespace
