// The operational page and the accumulated and instantaneous grids of the
// station window, driven as an operator drives them, against the window's
// own engine.
#include <QAccessible>
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "controls/Colors.h"
#include "controls/NewGrids.h"
#include "exchange/FelLam.h"
#include "platform/DateTime.h"
#include "station/Panels.h"
#include "station/pages/MgGridModel.h"
#include "station/pages/MgnDataPage.h"
#include "station/pages/OperPage.h"
#include "station/pages/RepDataPage.h"
#include "station/pages/RpGridModel.h"
#include "tests/station/WindowFixture.h"

namespace {

using station::TPanelState;

// Builds an expected text the way the pages should build theirs: the value with the given decimals
// and the decimal separator in force when it is called. Fixed(312.25, 1) is "312,3" under ',' and
// "312.3" under '.'.
QString Fixed(double value, int decimals) {
  return QString::fromStdString(platform::FormatFixed(value, decimals, platform::SystemDecimalSeparator()));
}

using DataPages = PagesFixture;

TEST_F(DataPages, ValueTableShowsThePeriodsAndTheInstantValuesInTheirFormats) {
  // The whole check runs once per separator. UseLines and Cycle are called inside the loop, so the
  // lines are set up and a packet is metered again after each switch of separator.
  for (const char separator : {',', '.'}) {
    SCOPED_TRACE(separator);
    platform::SetSystemDecimalSeparator(separator);
    UseLines(2);
    Cycle("TT=21.37\r\nPT=0.5549\r\n");
    const QString mark(separator);
    // The instant row: t "%1.1f", P "%1.2f".
    EXPECT_EQ(Oper().ValueText(7, 0), "21" + mark + "4");
    EXPECT_EQ(Oper().ValueText(7, 1), "0" + mark + "55");
    // The closed two-hour period, shift and day of the station.
    for (const int range : {2, 3, 4}) {
      TRepData& rep = Engine().D.Ring(range)[1].Line[0];
      rep.Value[TRepData::kT] = 10.25 + range;
      rep.Value[TRepData::kP] = 0.505;
      rep.Value[TRepData::kVisc] = 12.96;
      rep.Value[TRepData::kRo] = 850.45;
      rep.Value[TRepData::kV] = 1234.5;
      rep.Value[TRepData::kM] = 987.49;
    }
    Engine().SetMgnDataSum(5, 312.25);
    Engine().SetMgnDataSum(6, 265.04);
    FullRefresh();
    // The closed periods sit in rows 2, 4 and 6. 10.25 + 1 + row / 2 maps row 2 to 12.25 (ring 2)
    // and row 6 to 14.25 (ring 4). The other columns round as the formats say: 0.505 to "0,51",
    // 12.96 to "13,0", 850.45 to "850,5", 1234.5 to "1235" and 987.49 to "987".
    for (const int row : {2, 4, 6}) {
      const QString t = Fixed(10.25 + 1 + row / 2, 1);
      EXPECT_EQ(QStringList({Oper().ValueText(row, 0), Oper().ValueText(row, 1), Oper().ValueText(row, 2),
                             Oper().ValueText(row, 3), Oper().ValueText(row, 4), Oper().ValueText(row, 5)}),
                QStringList({t, "0" + mark + "51", "13" + mark + "0", "850" + mark + "5", "1235", "987"}))
          << row;
    }
    // The open periods, as the engine holds them after the cycle.
    const int channels[] = {0, 1, 2, 3, 7, 9};
    // These are the decimals per column, the same as in the closed rows: t 1, P 2, viscosity 1,
    // density 1, volume 0, mass 0. The channels above pick those six quantities out of the
    // engine's period record.
    const int decimals[] = {1, 2, 1, 1, 0, 0};
    for (const int row : {1, 3, 5})
      for (int col = 0; col < 6; ++col)
        EXPECT_EQ(Oper().ValueText(row, col),
                  Fixed(Engine().GetRepData(0, 2 + row / 2, 0, channels[col]), decimals[col]))
            << row << "/" << col;
    // The sum panels take one decimal: SetMgnDataSum(5, 312.25) shows "312,3" and (6, 265.04)
    // shows "265,0".
    EXPECT_EQ(Oper().PanelSQv->text(), "312" + mark + "3");
    EXPECT_EQ(Oper().PanelSQm->text(), "265" + mark + "0");
  }
}

// The texts assistive technology reads, walking the window's accessible
// tree as a screen reader does: each static text with its name, in order.
void ReadTexts(QAccessibleInterface* node, QStringList& texts) {
  // The walk visits a node's own name before its children's, depth first. The list therefore
  // follows the order of the accessible tree, as a screen reader would meet the texts.
  if (node->role() == QAccessible::StaticText) texts << node->text(QAccessible::Name);
  for (int i = 0; i < node->childCount(); ++i) ReadTexts(node->child(i), texts);
}

// The six texts read after a row's caption.
QStringList RowReadFromOutside(QWidget* window, const QString& caption) {
  QStringList texts;
  ReadTexts(QAccessible::queryAccessibleInterface(window), texts);
  // If the caption is not read at all, the result is an empty list. Otherwise it is the up to six
  // texts read right after it; mid stops at the end when fewer follow.
  const qsizetype at = texts.indexOf(caption);
  return at < 0 ? QStringList() : texts.mid(at + 1, 6);
}

// Two different packets are metered. The accessible texts must match the shown ones after each, so
// they follow every update and do not keep the first values.
TEST_F(DataPages, TheValuesAreReadFromOutsideAsTheyShow) {
  UseLines(2);
  ShowWindow();
  const auto shown = [&](int row) {
    QStringList texts;
    for (int col = 0; col < 6; ++col) texts << Oper().ValueText(row, col);
    return texts;
  };
  for (const char* packet : {"TT=21.37\r\nPT=0.5549\r\n", "TT=25.12\r\nPT=0.6051\r\n"}) {
    SCOPED_TRACE(packet);
    Cycle(packet);
    EXPECT_EQ(RowReadFromOutside(window.get(), "Мгновенные значения").join(" | ").toStdString(),
              shown(7).join(" | ").toStdString());
    EXPECT_EQ(RowReadFromOutside(window.get(), "С начала текущих суток").join(" | ").toStdString(),
              shown(5).join(" | ").toStdString());
  }
  // This is the second packet's temperature 25.12 at one decimal. It shows that the texts compared
  // above really changed between the packets.
  EXPECT_EQ(shown(7)[0].toStdString(), "25,1");
  // Each panel on its own, as a label answers.
  QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(Oper().PanelSQv);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->role(), QAccessible::StaticText);
  EXPECT_EQ(panel->text(QAccessible::Name).toStdString(), Oper().PanelSQv->text().toStdString());
}

TEST_F(DataPages, StatePanelsLightForTheirConditionsAndOfferTheirSounds) {
  UseLines(8);
  const QColor red = ToQColor(clRed), maroon = ToQColor(clMaroon), lime = ToQColor(clLime);
  auto& bkk = Engine().D.Mgn.KontBkk.Input;
  auto& qen = Engine().D.Mgn.KontQen.State;
  // quiet resets every source the cases switch on. Station states 0 to 3 are set to 1, because the
  // cases treat 0 or below there as the alarm. The test at the end shows a state of 1 as a working
  // quality block.
  auto quiet = [&] {
    bkk.fill(0);
    qen.fill(0);
    for (int state = 0; state < 4; ++state) qen[state] = 1;
    Engine().D.PerepolPrb = 0;
    for (auto& flags : Engine().D.FlagAlarmTpr) flags.FnuOut = 0;
  };
  // panel is a pointer to member, so one table serves whatever OperPage Oper() returns. off is the
  // panel's colour when all is quiet: maroon for alarm panels, lime for the status panels.
  const struct {
    const char* name;
    QLabel* station::OperPage::*panel;
    std::function<void()> on;
    QColor off;
    int kind;
  } cases[] = {
      {"fire", &station::OperPage::PanelPojar, [&] { bkk[0] = 1; }, maroon, 7},
      {"dangerous gas", &station::OperPage::PanelGaz40, [&] { bkk[1] = 1; }, maroon, 6},
      {"raised gas", &station::OperPage::PanelGaz20, [&] { bkk[2] = 1; }, maroon, 5},
      {"free gas", &station::OperPage::PanelSvobGaz, [&] { qen[4] = 1; }, maroon, 8},
      {"sampler overflow input", &station::OperPage::PanelPerepoln, [&] { bkk[4] = 1; }, maroon, 3},
      {"sampler overflow flag", &station::OperPage::PanelPerepoln, [&] { Engine().D.PerepolPrb = 1; }, maroon, 3},
      {"pressure drop", &station::OperPage::PanelPerepad, [&] { qen[5] = 1; }, maroon, 9},
      {"cold quality block", &station::OperPage::PanelTbkk, [&] { bkk[3] = 1; }, maroon, 4},
      {"quality block off", &station::OperPage::PanelBkk, [&] { qen[0] = 0; }, lime, 13},
      {"quality block below 0", &station::OperPage::PanelBkk, [&] { qen[0] = -1; }, lime, 13},
      {"line block off", &station::OperPage::PanelBil, [&] { qen[1] = 0; }, lime, 12},
      {"power off", &station::OperPage::PanelBgp, [&] { qen[2] = 0; }, lime, 11},
      {"module line lost", &station::OperPage::PanelLam, [&] { qen[3] = 0; }, lime, 10},
      {"F/nu of a line", &station::OperPage::PanelFnuTpr, [&] { Engine().D.FlagAlarmTpr[7].FnuOut = 1; }, maroon, 2},
  };
  // kinds is the order in which ShowStates lists the sound kinds. offered(kind) marks only that
  // kind as active. offered(0) marks none, because no kind here is 0.
  const std::vector<int> kinds = {7, 6, 5, 8, 3, 9, 4, 13, 12, 11, 10, 2};
  auto offered = [&](int kind) {
    std::vector<TPanelState> states;
    for (const int k : kinds) states.push_back({k, k == kind});
    return states;
  };
  // Each case switches one source on and expects the panel red and its kind offered. After quiet
  // it expects the off colour and nothing offered. Two inputs share kind 3, and quality-block
  // states 0 and -1 both light PanelBkk.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QLabel* panel = Oper().*c.panel;
    quiet();
    c.on();
    FullRefresh();
    EXPECT_EQ(station::PanelColor(panel), red);
    EXPECT_EQ(Oper().ShowStates(), offered(c.kind));
    quiet();
    FullRefresh();
    EXPECT_EQ(station::PanelColor(panel), c.off);
    EXPECT_EQ(Oper().ShowStates(), offered(0));
  }
  // A station state of 1 is a working quality block.
  quiet();
  FullRefresh();
  EXPECT_EQ(station::PanelColor(Oper().PanelBkk), lime);

  // The F/nu panel names the alarmed lines.
  const struct {
    std::vector<int> lines;
    const char* caption;
  } fnu[] = {{{}, "F/nu"}, {{2, 6}, "F/nu 3,7"}, {{0}, "F/nu 1"}, {{0, 1, 7}, "F/nu 1,2,8"}, {{}, "F/nu"}};
  // The flagged lines are zero-based and the caption names them one-based, joined by commas
  // without spaces: lines {2, 6} read "F/nu 3,7". The empty last case checks that the caption
  // returns to plain "F/nu".
  for (const auto& c : fnu) {
    quiet();
    for (const int line : c.lines) Engine().D.FlagAlarmTpr[line].FnuOut = 1;
    FullRefresh();
    EXPECT_EQ(Oper().PanelFnuTpr->text(), c.caption);
    EXPECT_EQ(station::PanelColor(Oper().PanelFnuTpr), c.lines.empty() ? maroon : red);
  }
}

TEST_F(DataPages, BarChartShowsTheChosenDevicesAndFitsItsAxis) {
  UseLines(3);
  Engine().SetAlarmTpr(0, 0, 500);
  Engine().SetAlarmCom(9, 900);
  Engine().SetAlarmCom(10, 700);
  Engine().SetAlarmCom(11, 60);
  Engine().SetAlarmCom(12, 2);
  Engine().SetCstSum(3, 1);
  Engine().SetCstSum(4, 0);
  Engine().SetCstSum(5, 1);
  Engine().SetCstSum(6, 1);
  const double qv[] = {100, 250, 0}, qm[] = {80, 200, 0};
  for (int line = 0; line < 3; ++line) {
    Engine().SetMgnDataTpr(line, 8, qv[line]);
    Engine().SetMgnDataTpr(line, 9, qm[line]);
  }
  Engine().SetMgnDataDns(0, 2, 850.5);
  Engine().SetMgnDataDns(0, 3, 860.2);
  Engine().SetMgnDataVsk(0, 3, 12.3);
  Engine().SetMgnDataVsk(0, 2, 10.1);
  Engine().SetMgnDataVsk(1, 3, 15);
  Engine().SetMgnDataVsk(1, 2, 13);
  FullRefresh();
  station::BarChart& chart = *Oper().MgChart;
  window->show();

  // Worked axes from the values 100, 250 and 80, 200. At 1:10 the axis runs from 0.9 × 80 = 72 to
  // 1.1 × 250 = 275. At 1:100 with volume alone it runs from 0.99 × 100 = 99 to 1.01 × 250 =
  // 252.5. With no series active the axis keeps the previous case's limits, so the order of cases
  // matters.
  const struct {
    const char* name;
    int device, scale;
    bool qv, qm;
    QStringList labels;
    std::vector<double> values1, values2;
    station::TAxisLimits axis;
    QString title, button1;
  } cases[] = {
      {"flow at 1:1 spans 0 to line 1's maximum", 0, 0, true, true, {"1", "2", "3"}, {100, 250, 0}, {80, 200, 0},
       {0, 500}, " Расход, т/ч, м3/ч ", "Qv"},
      {"flow at 1:10 widens the values' range", 0, 1, true, true, {"1", "2", "3"}, {100, 250, 0}, {80, 200, 0},
       {72, 275}, " Расход, т/ч, м3/ч ", "Qv"},
      {"volume flow alone", 0, 2, true, false, {"1", "2", "3"}, {100, 250, 0}, {80, 200, 0}, {99, 252.5},
       " Расход, т/ч, м3/ч ", "Qv"},
      {"no series keeps the axis", 0, 1, false, false, {"1", "2", "3"}, {100, 250, 0}, {80, 200, 0}, {99, 252.5},
       " Расход, т/ч, м3/ч ", "Qv"},
      {"densitometer B not installed", 1, 0, true, true, {"Плотномер А"}, {850.5}, {860.2}, {700, 900},
       " Плотность, кг/м3 ", "Dпл"},
      {"viscometers at 1:100", 2, 2, true, true, {"Вискозиметр А", "Вискозиметр В"}, {12.3, 15}, {10.1, 13},
       {0.99 * 10.1, 1.01 * 15}, " Вязкость, сП, сСт ", "Nu"},
      {"viscometers at 1:1", 2, 0, true, true, {"Вискозиметр А", "Вискозиметр В"}, {12.3, 15}, {10.1, 13}, {2, 60},
       " Вязкость, сП, сСт ", "Nu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The buttons toggle, so each is clicked only when its state differs from the one the case
    // wants.
    if (Oper().QvButton->isChecked() != c.qv) QTest::mouseClick(Oper().QvButton, Qt::LeftButton);
    if (Oper().QmButton->isChecked() != c.qm) QTest::mouseClick(Oper().QmButton, Qt::LeftButton);
    Oper().ComboPribor->setCurrentIndex(c.device);
    Oper().ComboScale->setCurrentIndex(c.scale);
    FullRefresh();
    EXPECT_EQ(chart.Labels(), c.labels);
    EXPECT_EQ(chart.Values(1), c.values1);
    EXPECT_EQ(chart.Values(2), c.values2);
    EXPECT_DOUBLE_EQ(chart.AxisLimits().Min, c.axis.Min);
    EXPECT_DOUBLE_EQ(chart.AxisLimits().Max, c.axis.Max);
    EXPECT_EQ(chart.title(), c.title);
    EXPECT_EQ(Oper().QvButton->text(), c.button1);
    EXPECT_EQ(chart.Active(1), c.qv);
    EXPECT_EQ(chart.Active(2), c.qm);
  }

  // A densitometer without a reading stands at 0.
  Engine().SetCstSum(4, 1);
  Engine().SetMgnDataDns(1, 2, 0.005);
  Engine().SetMgnDataDns(1, 3, 860);
  Oper().ComboPribor->setCurrentIndex(1);
  FullRefresh();
  EXPECT_EQ(chart.Labels(), QStringList({"Плотномер А", "Плотномер В"}));
  EXPECT_EQ(chart.Values(1), std::vector<double>({850.5, 0}));
  EXPECT_EQ(chart.Values(2), std::vector<double>({860.2, 0}));

  // The view's toggles.
  for (QPushButton* button : {Oper().D3Button, Oper().MarkButton, Oper().AxisButton}) {
    const bool before = button == Oper().D3Button ? chart.Is3D()
                        : button == Oper().MarkButton ? chart.Marks()
                                                      : chart.AxesVisible();
    QTest::mouseClick(button, Qt::LeftButton);
    const bool after = button == Oper().D3Button ? chart.Is3D()
                       : button == Oper().MarkButton ? chart.Marks()
                                                     : chart.AxesVisible();
    EXPECT_NE(before, after) << button->text().toStdString();
  }
}

TEST_F(DataPages, AManualValueTypedInReachesTheEngineAndTheNextCycle) {
  UseLines(1);
  Grant(true, 0);
  ShowWindow();
  ShowControlPage(window->MgnSheet);
  TNewStrGrid& grid = MgGrid();

  // A double click on the key of the station's temperature puts it on manual input.
  ASSERT_EQ(grid.Cells(1, 4), "tсикн,°C");
  // A double click on the key column switches the station temperature to manual (key 1). The same
  // double click further down switches it back to 0.
  DoubleClick(grid, 3, 4);
  EXPECT_EQ(Engine().GetKeySum(0), 1);
  EXPECT_EQ(grid.Cells(3, 4), "1");

  const struct {
    const char* typed;
    double kept;  // the manual value afterwards
    bool refused;
  } cases[] = {
      {"33,3", 33.3, false}, {"abc", 33.3, true}, {"12.5", 33.3, true},
      {"", 33.3, true},      {"-1,5E1", -15, false}, {"41,06", 41.06, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    window->StatusBar->clearMessage();
    ASSERT_TRUE(grid.SetCurrentCell(2, 4));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_F2);  // opens the cell's editor, also for an empty text
    QLineEdit* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->clear();
    Type(c.typed);
    Enter();
    EXPECT_DOUBLE_EQ(Engine().GetValueKeySum(0), c.kept);
    EXPECT_EQ(grid.Cells(2, 4), Fixed(c.kept, 3));
    // A refused text must be named in the status bar. For a taken one the expression is false on
    // both sides, so the message is not checked.
    EXPECT_EQ(window->StatusBar->currentMessage().contains(c.typed) && c.refused, c.refused);
  }

  // The next cycle meters with the manual value; the grid goes on showing it.
  Cycle("TT=20.0\r\nPT=0.5\r\n");
  EXPECT_DOUBLE_EQ(Engine().GetMgnDataSum(0), 41.06);
  EXPECT_EQ(Oper().ValueText(7, 0), "41,1");
  EXPECT_EQ(grid.Cells(2, 4), "41,060");
  EXPECT_EQ(grid.Cells(2, 5), "0,500");  // the pressure, still measured

  // Back on measured values.
  DoubleClick(grid, 3, 4);
  EXPECT_EQ(Engine().GetKeySum(0), 0);
  Cycle("TT=20.0\r\nPT=0.5\r\n");
  EXPECT_EQ(grid.Cells(2, 4), "20,000");
}

// A typed digit opens the editor without F2. The three cycles that follow must neither close it
// nor overwrite its text, so "3" then "7" commit 37. Meanwhile the measured temperature row moves
// on to the last packet's 21.5.
TEST_F(DataPages, ATypedManualValueSurvivesTheDataCyclesWhileItIsTyped) {
  UseLines(1);
  Grant(true, 0);
  ShowWindow();
  ShowControlPage(window->MgnSheet);
  TNewStrGrid& grid = MgGrid();
  ASSERT_EQ(grid.Cells(1, 5), "Pсикн,МПа");
  DoubleClick(grid, 3, 5);  // the station's pressure on manual input
  ASSERT_EQ(Engine().GetKeySum(1), 1);
  Engine().SetValueKeySum(1, 2.4);
  Cycle("TT=20.0\r\nPT=0.5\r\n");
  ASSERT_EQ(grid.Cells(2, 5), "2,400");

  // The operator types into the cell while the cycles go on.
  ASSERT_TRUE(grid.SetCurrentCell(2, 5));
  grid.setFocus();
  Type("3");
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  for (const char* packet : {"TT=20.5\r\nPT=0.51\r\n", "TT=21.0\r\nPT=0.52\r\n", "TT=21.5\r\nPT=0.53\r\n"})
    Cycle(packet);
  ASSERT_EQ(QApplication::focusWidget(), editor);
  EXPECT_EQ(editor->text(), "3");
  Type("7");
  Enter();
  EXPECT_DOUBLE_EQ(Engine().GetValueKeySum(1), 37);
  EXPECT_EQ(grid.Cells(2, 5), "37,000");
  EXPECT_EQ(grid.Cells(2, 4), "21,500");  // the temperature, measured, went on changing
}

TEST_F(DataPages, ManualInputFollowsThePasswordLevel) {
  UseLines(5);
  ShowWindow();
  ShowControlPage(window->MgnSheet);
  TNewStrGrid& grid = MgGrid();
  const struct {
    bool ok;
    int level;
    int row;
    bool may;
  } cases[] = {
      {true, 0, 23, true},   {true, 2, 23, true},   {true, 4, 25, true},    {true, 4, 23, false},
      {true, 4, 101, false}, {true, 4, 59, true},   {true, 9, 36, true},    {true, 9, 33, false},
      {true, 3, 88, true},   {true, 3, 99, false},  {false, 0, 4, false},   {false, -1, 25, false},
      {true, 1, 99, true},   {true, 4, 4, true},
  };
  // Each case types a number one higher than the last, so a value left by an earlier case can
  // never match by chance.
  int typed = 100;  // a new value for every case
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << (c.ok ? "" : " not accepted") << ", row " << c.row);
    Grant(c.ok, c.level);
    // Clearing every key makes the key cell start at "0" in each case. It therefore shows "1"
    // after the double click only where this level may set it.
    Engine().D.Key = {};  // every value measured
    ASSERT_TRUE(window->MgPageBuilt().Model->IsKeyRow(c.row));
    ASSERT_TRUE(grid.SetCurrentCell(3, c.row));
    grid.scrollTo(grid.currentIndex());
    DoubleClick(grid, 3, c.row);
    EXPECT_EQ(grid.Cells(3, c.row), c.may ? "1" : "0");
    // A manual value goes in only where the key may be set.
    ASSERT_TRUE(grid.SetCurrentCell(2, c.row));
    grid.setFocus();
    Type(QString::number(++typed));
    // Enter is sent only if typing opened an editor. Where the level forbids editing, focus stays
    // on the grid and no value can go in.
    if (QApplication::focusWidget() != &grid) Enter();
    EXPECT_EQ(grid.Cells(2, c.row) == Fixed(typed, 3), c.may);
  }

  // The grid's colour by the level: levels 0 and 1, or an accepted password above 2.
  const QColor navy = ToQColor(clNavy), black = ToQColor(clBlack);
  const struct {
    bool ok;
    int level;
    QColor colour;
  } colours[] = {{true, 0, navy}, {true, 1, navy}, {false, 1, navy}, {true, 2, black},
                 {true, 3, navy}, {false, 3, black}, {false, -1, black}};
  for (const auto& c : colours) {
    Grant(c.ok, c.level);
    EXPECT_EQ(grid.FontColor(), c.colour) << c.level;
    EXPECT_EQ(grid.SelectColor(), c.colour) << c.level;
  }
}

TEST_F(DataPages, InstantGridListsEveryLineAndMarksTheLeadingInstruments) {
  UseLines(2);
  TNewStrGrid& grid = MgGrid();
  EXPECT_EQ(grid.RowCount(), 70);
  EXPECT_EQ(QStringList({grid.Cells(0, 0), grid.Cells(1, 0), grid.Cells(2, 0), grid.Cells(3, 0)}),
            QStringList({"№", "Параметр", "Знач.", "@"}));
  // Section rows carry a dashed caption and the section's name as their value. An asterisk marks
  // the leading instrument. A key of "0" marks a row that can go on manual input, and "" a row
  // that cannot.
  const struct {
    int row;
    const char *caption, *value, *key;
  } rows[] = {
      {1, "Дата", nullptr, ""},
      {3, "-------------------------", "    СИКН", "-----------"},
      {4, "tсикн,°C", nullptr, "0"},
      {6, "Nuсикн,сСт", nullptr, ""},
      {17, "dP,МПа", nullptr, ""},
      {18, "-------------------------", "    БИК", ""},
      {21, "Расход,л/мин", nullptr, ""},
      {22, "-------------------------", "Плотн.A*", ""},
      {23, "Tпл,мкс", nullptr, "0"},
      {27, "-------------------------", "Плотн.B", ""},
      {32, "-------------------------", "Виск.A*", ""},
      {34, "Поправ.Mu0", nullptr, "0"},
      {37, "-------------------------", "Виск.B", ""},
      {42, "--------------------------", " Линия 1", ""},
      {46, "Pтпр,МПа", nullptr, "0"},
      {47, "F,Гц", nullptr, ""},
      {56, "--------------------------", " Линия 2", ""},
      {69, "M,т", nullptr, ""},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(grid.Cells(0, r.row), QString::number(r.row));
    EXPECT_EQ(grid.Cells(1, r.row), r.caption) << r.row;
    if (r.value != nullptr) {
      EXPECT_EQ(grid.Cells(2, r.row), r.value) << r.row;
    }
    EXPECT_EQ(grid.Cells(3, r.row), r.key) << r.row;
  }

  // The leading instruments as the refresh reads them.
  Engine().SetCstSum(4, 1);
  Engine().SetCstSum(6, 1);
  Engine().SetCstSum(22, 1);
  Engine().SetCstSum(23, 1);
  FullRefresh();
  EXPECT_EQ(grid.Cells(2, 22), "Плотн.A");
  EXPECT_EQ(grid.Cells(2, 27), "Плотн.B*");
  EXPECT_EQ(grid.Cells(2, 32), "Виск.A");
  EXPECT_EQ(grid.Cells(2, 37), "Виск.B*");
  EXPECT_EQ(window->MgPageBuilt().Model->LeadDns(), 1);

  // Values: three decimals, the current row's mass six, at most 20 characters.
  Engine().SetMgnDataSum(9, 12.3456789);
  Engine().SetMgnDataTpr(1, 12, 0.5);
  Engine().SetMgnDataTpr(1, 4, 1e20);
  FullRefresh();
  EXPECT_EQ(grid.Cells(2, 13), "12,346");
  EXPECT_EQ(grid.Cells(2, 47 + 14), QString("100000000000000000000,000").left(20));
  ASSERT_TRUE(grid.SetCurrentCell(2, 13));
  EXPECT_EQ(grid.Cells(2, 13), "12,345679");
  EXPECT_EQ(grid.Cells(2, 69), "0,500");
  // Whichever of the two columns can be made current moves the current row to 69. That brings row
  // 69 to six decimals and returns row 13 to three.
  ASSERT_TRUE(grid.SetCurrentCell(1, 69) || grid.SetCurrentCell(2, 69));
  EXPECT_EQ(grid.Cells(2, 69), "0,500000");
  EXPECT_EQ(grid.Cells(2, 13), "12,346");

  // A row on manual input keeps its manual value while the measured one changes.
  Engine().SetKeyBkk(0, 1);
  Engine().SetValueKeyBkk(0, 4.5);
  Engine().SetMgnComBkk(0, 9.75);
  FullRefresh();
  EXPECT_EQ(grid.Cells(3, 19), "1");
  EXPECT_EQ(grid.Cells(2, 19), "4,500");
  EXPECT_EQ(grid.Cells(2, 20), Fixed(Engine().GetMgnComBkk(1), 3));
}

TEST_F(DataPages, AccumulatedGridShowsTheChosenSlot) {
  UseLines(2);
  station::RepDataPage& page = window->RpPageBuilt();
  TNewStrGrid& grid = RpGrid();
  // The combo lists the station and then one item per line, so two lines give three items, the
  // last named "Линия 2".
  EXPECT_EQ(page.ComboGridPribor->count(), 3);
  EXPECT_EQ(page.ComboGridPribor->itemText(2), "Линия 2");
  EXPECT_EQ(QStringList({grid.Cells(0, 0), grid.Cells(1, 0), grid.Cells(2, 0)}),
            QStringList({"№", "Параметр", "Значение"}));
  EXPECT_EQ(grid.Cells(1, 1), " Текущие ");
  EXPECT_EQ(grid.Cells(2, 1), "Стр. 0");
  EXPECT_EQ(grid.Cells(1, 14), "Вр.раб.,с");
  EXPECT_EQ(page.PageUpDown->maximum(), Engine().GetCntRepData(0) - 1);

  // Page 20 of the current values, then the monthly section: its ring ends at slot 12.
  page.PageUpDown->setValue(20);
  EXPECT_EQ(grid.Cells(2, 1), "Стр. 20");
  // Five steps up reach section 5, the monthly one. Its ring ends at slot 12, so page 20 is
  // clamped to 12 and the page maximum follows. Row 14's operating time changes from seconds to
  // hours.
  for (int i = 0; i < 5; ++i) QTest::keyClick(page.RazdGridUpDown, Qt::Key_Up);
  EXPECT_EQ(page.RazdGridUpDown->value(), 5);
  EXPECT_EQ(page.PageUpDown->value(), 12);
  EXPECT_EQ(page.PageUpDown->maximum(), 12);
  EXPECT_EQ(grid.Cells(1, 1), " Месячн. ");
  EXPECT_EQ(grid.Cells(2, 1), "Стр. 12");
  EXPECT_EQ(grid.Cells(1, 14), "Вр.раб.,ч");

  // Line 1's record of the month in slot 3.
  TRepSlot& slot = Engine().D.Ring(5)[3];
  slot.Time = platform::EncodeDateTime(2024, 3, 1, 10, 0, 0);
  slot.Line[1].Value[TRepData::kQv] = 123.4567;
  slot.Line[1].Value[TRepData::kM] = 98765.4321;
  page.ComboGridPribor->setCurrentIndex(1);
  page.PageUpDown->setValue(3);
  const QStringList expected = {"01.03.2024", "10:00:00", Fixed(Engine().GetRepData(1, 5, 3, 0), 3)};
  EXPECT_EQ(QStringList({grid.Cells(2, 2), grid.Cells(2, 3), grid.Cells(2, 4)}), expected);
  EXPECT_EQ(grid.Cells(2, 9), "123,457");
  EXPECT_EQ(grid.Cells(2, 13), "98765,432");
  // Every refresh shows the slot as the engine holds it now.
  slot.Line[1].Value[TRepData::kQv] = 7;
  FullRefresh();
  EXPECT_EQ(grid.Cells(2, 9), "7,000");
  // The station again.
  page.ComboGridPribor->setCurrentIndex(0);
  EXPECT_EQ(grid.Cells(2, 9), Fixed(slot.Line[0].Value[TRepData::kQv], 3));
}

// A widget by the classes and names of it and its parents.
std::string Path(const QObject* object) {
  // The path runs from the object up through every parent, each as "class name / ". Two widgets of
  // one class therefore differ by their names or their parents.
  QString path;
  for (; object != nullptr; object = object->parent())
    path += QString("%1 %2 / ").arg(object->metaObject()->className(), object->objectName());
  return path.toStdString();
}

// Every widget painted while the log lives.
class PaintLog : public QObject {
 public:
  // The filter is installed on the application, so paints of every widget pass through it.
  // Returning false lets each event go on to its widget.
  PaintLog() { qApp->installEventFilter(this); }
  std::vector<std::string> Painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) Painted.push_back(Path(watched));
    return false;
  }
};

// The alarms and flows are set before the pages are shown, so the second refresh finds nothing
// new. Neither page may then paint anything.
TEST_F(DataPages, ARefreshRepaintsOnlyWhatChanged) {
  UseLines(4);
  for (int line = 0; line < 4; ++line) Engine().SetMgnDataTpr(line, 8, 400.0 + line);
  Engine().D.Mgn.KontBkk.Input[2] = 1;
  Engine().D.FlagAlarmTpr[2].FnuOut = 1;
  ShowWindow();
  window->RPPageControl2->setCurrentWidget(window->TrendSheet);
  for (QWidget* page : {window->TabSheet1, window->TabSheet2}) {
    window->PageControl1->setCurrentWidget(page);
    FullRefresh();
    // The page shown is laid out and painted.
    for (int pass = 0; pass < 5; ++pass) QApplication::processEvents();
    PaintLog log;
    FullRefresh();
    QApplication::processEvents();
    EXPECT_EQ(log.Painted, std::vector<std::string>()) << page->objectName().toStdString();
  }
  // The station's flow changed: on "Данные для контроля" its grid's cells alone.
  PaintLog log;
  // Only the station's flow sum changes here, while the grid's page is shown. The grid's viewport
  // must be the only widget painted.
  Engine().SetMgnDataSum(5, 1203.6);
  FullRefresh();
  QApplication::processEvents();
  EXPECT_EQ(log.Painted, std::vector<std::string>{Path(MgGrid().viewport())});
}

TEST_F(DataPages, Screenshots) {
  UseLines(4);
  Cycle("TT=21.37\r\nPT=0.552\r\nTT13=19.5\r\nPT13=0.61\r\n");
  // A station at work: flows in three lines, periods with their sums, an
  // alarm and a value on manual input.
  const double qv[] = {412.6, 389.1, 0, 401.9};
  for (int line = 0; line < 4; ++line) {
    Engine().SetMgnDataTpr(line, 8, qv[line]);
    Engine().SetMgnDataTpr(line, 9, qv[line] * 0.8512);
  }
  for (const int range : {2, 3, 4})
    for (const int slot : {0, 1}) {
      TRepData& rep = Engine().D.Ring(range)[slot].Line[0];
      // Each period's sums are the flow times its hours. The open slot 0 counts 0.4 of the period:
      // the two-hour ring's open period gets 0.8 h, so its first sum is 1203.6 × 0.8 = 962.88.
      const double hours = (range == 2 ? 2 : range == 3 ? 12 : 24) * (slot == 0 ? 0.4 : 1);
      rep.Value = {21.3, 0.55, 12.4, 851.2, 845.6, 1203.6, 1024.5, 1203.6 * hours, 1198.1 * hours, 1024.5 * hours};
    }
  Engine().SetMgnDataSum(5, 1203.6);
  Engine().SetMgnDataSum(6, 1024.5);
  Engine().D.Mgn.KontBkk.Input[2] = 1;
  Engine().D.FlagAlarmTpr[2].FnuOut = 1;
  Engine().SetKeyBkk(1, 1);
  Engine().SetValueKeyBkk(1, 0.6);
  FullRefresh();
  // At each size the shots show the operational page, the accumulated grid at section 3, and the
  // instant grid with row 13 current, so that row shows six decimals.
  for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
    ShowWindow(size);
    const QString suffix = QString("-%1x%2.png").arg(size.width()).arg(size.height());
    window->PageControl1->setCurrentWidget(window->TabSheet1);
    SaveShot(window.get(), "oper-page" + suffix);
    ShowControlPage(window->NakopSheet);
    window->RpPageBuilt().RazdGridUpDown->setValue(3);
    SaveShot(window.get(), "rp-grid" + suffix);
    ShowControlPage(window->MgnSheet);
    ASSERT_TRUE(MgGrid().SetCurrentCell(2, 13));
    SaveShot(window.get(), "mg-grid" + suffix);
  }
}

}  // namespace
