// The comparison window in this process, on Qt's offscreen platform: the
// station program's blocks as text commands, the operator's clicks and keys,
// the result files in a hermetic folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "comparison/UTlbZelbo.h"
#include "comparison/UZelbo.h"
#include "comparison/UpDownEdit.h"
#include "controls/NewGrids.h"
#include "platform/AutomationClass.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/FileIo.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/Translations.h"
#include "tests/support/AdvisedClient.h"
#include "tests/support/AutoClient.h"
#include "tests/support/ButtonTexts.h"
#include "tests/support/LayoutCheck.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TestEnv.h"

namespace {

using testsupport::ButtonTexts;

using Q = TSlichMeasure;

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// The station's blocks, one line per value.
std::string CstBlock(const std::string& station, const std::string& lines, const std::string& qmax) {
  return Joined({"CstForSlich:", station, lines, qmax, "EndCstForSlich"});
}

// The worked example of the comparison (see the comparison's own tests):
// density 850, the control line at 20 °C, 0 MPa, 500 Hz, 100 m³/h, K 1000;
// the working line at 30 °C, 0.5 MPa, Fw Hz, 96 m³/h, K 960 configured.
std::string DataBlock(const std::string& fw, const std::string& fc = "500", const std::string& qc = "100") {
  return Joined({"DataForSlich:", "12,5", "850", "20", "30", "0", "0,5", fc, fw, qc, "96", "1000", "960",
                 "EndDataForSlich"});
}

const std::vector<std::string> kWorkedColumn = {"3",       "12,500",  "850,000",  "20,000",  "30,000",
                                                "0,000",   "0,500",   "500,000",  "480,000", "100,000",
                                                "96,000",  "1000,000", "960,000", "952,198", "-0,820"};

class ZelboWindow : public ::testing::Test {
 protected:
  ZelboWindow() {
    platform::SetSystemDecimalSeparator(',');
    window = std::make_unique<TFZelbo>();
    window->Clock = [this] { return now; };
  }

  // The window's steps post at most three levels deep.
  static void Drain() {
    for (int pass = 0; pass < 4; ++pass) QCoreApplication::sendPostedEvents();
  }

  void SendCst(const std::string& block) {
    EXPECT_EQ(window->SetStrData("SetCstForSlich " + block), "1");
    Drain();
  }
  void SendData(const std::string& block) {
    EXPECT_EQ(window->SetStrData("SetDataForSlich " + block), "1");
    Drain();
  }

  static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  static void StepUp(TUpDownEdit* upDown) { QTest::keyClick(upDown, Qt::Key_Up); }

  // Column c of the grid, rows 1 to 15, as the operator sees it.
  std::vector<std::string> Column(int c) const {
    std::vector<std::string> rows;
    for (int r = 1; r <= 15; ++r) rows.push_back(window->Table->Cells(c, r).toStdString());
    return rows;
  }

  // A measurement of four polls of the worked example, on line 3.
  void MeasureWorkedExample() {
    SendCst(CstBlock("12", "13", "250"));
    StepUp(window->SlichTprUpDown);
    Click(window->PuskButton);
    for (const char* fw : {"480", "481", "479", "480"}) SendData(DataBlock(fw));
  }

  QList<QMessageBox*> Boxes() const { return window->findChildren<QMessageBox*>(); }

  static std::string Archive() { return platform::MapPath("c:\\Fel\\Qen\\Slich\\Arhiv"); }

  testsupport::TestEnv env;
  std::unique_ptr<TFZelbo> window;
  TDateTime now = platform::EncodeDateTime(2024, 3, 5, 9, 7, 2);
};

TEST_F(ZelboWindow, StartsWithItsDefaultsAndAnswersItsCommands) {
  EXPECT_EQ(window->windowTitle(), "Модуль сличения");
  EXPECT_EQ(window->ChisloCiclUpDown->value(), 4);
  EXPECT_EQ(window->Gauge1->maximum(), 4);
  EXPECT_EQ(window->SlichTprUpDown->maximum(), 13);
  EXPECT_EQ(window->Chart1.Title(), "Расход, м3/ч");
  EXPECT_EQ(window->Chart1.BarCount(), 0);
  EXPECT_EQ(window->Table->ColCount(), 60);
  EXPECT_EQ(window->Table->RowCount(), 16);
  EXPECT_EQ(window->Table->Cells(0, 0), "Параметр");
  EXPECT_EQ(window->Table->Cells(0, 15), "Откл.,%");
  EXPECT_EQ(window->Table->Cells(59, 0), "59");

  const struct {
    bool set;
    const char* command;
    const char* reply;
  } cases[] = {
      {false, "GetNumSlichTpr", "2"},    {false, "  getnumslichtpr 7", "2"}, {false, "GetNumSlichTprs", ""},
      {false, "", ""},                   {false, "SetCstForSlich x", ""},    {true, "GetNumSlichTpr", ""},
      {true, "setdataforslich x", "1"},  {true, "  SETCSTFORSLICH", "1"},    {true, "Set", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.set ? window->SetStrData(c.command) : window->GetStrData(c.command), c.reply) << c.command;
}

// Records the window's posted steps as they reach it.
class StepRecorder : public QObject {
 public:
  explicit StepRecorder(QObject* window) { window->installEventFilter(this); }
  std::vector<std::pair<int, int>> seen;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == TZelboRefreshEvent::WM_ZELBO_REFRESH) {
      const auto* m = static_cast<const TZelboRefreshEvent*>(event);
      seen.emplace_back(m->Code, m->Param);
    }
    return false;
  }
};

TEST_F(ZelboWindow, BlocksAreWorkedOffThroughPostedSteps) {
  StepRecorder recorder(window.get());
  SendCst(CstBlock("12", "3", "250"));
  SendData(DataBlock("480"));
  window->SetStrData("SetOther x");
  Drain();
  // The data block two steps after it arrived.
  EXPECT_EQ(recorder.seen, (std::vector<std::pair<int, int>>{{167, 1}, {167, 2}, {151, 0}}));
}

TEST_F(ZelboWindow, ConstantsBlockIsTakenInFromTheEventLoop) {
  EXPECT_EQ(window->SetStrData("SetCstForSlich " + CstBlock("12", "3", "250,5")), "1");
  EXPECT_EQ(window->NomerQenEdit->text(), "");
  Drain();
  EXPECT_EQ(window->NomerQenEdit->text(), "12");
  EXPECT_EQ(window->SlichTprUpDown->maximum(), 3);
  EXPECT_EQ(window->QmaxEdit->text(), "250,5");
  EXPECT_EQ(window->Qmax, 250.5);

  // One line: the working line can only be line 1.
  SendCst(CstBlock("12", "1", "250,5"));
  EXPECT_EQ(window->GetStrData("GetNumSlichTpr"), "1");
  // A number of lines that is not one still leaves line 1 to choose.
  SendCst(CstBlock("14", "x", "abc"));
  EXPECT_EQ(window->SlichTprUpDown->maximum(), 1);
  EXPECT_EQ(window->NomerQenEdit->text(), "14");
  EXPECT_EQ(window->Qmax, 0);
  // A short block sets what it has; a block without its end line nothing.
  SendCst(Joined({"CstForSlich:", "15", "EndCstForSlich"}));
  EXPECT_EQ(window->NomerQenEdit->text(), "15");
  EXPECT_EQ(window->SlichTprUpDown->maximum(), 1);
  SendCst(Joined({"CstForSlich:", "16", "4", "300"}));
  EXPECT_EQ(window->NomerQenEdit->text(), "15");

  // The operator's own maximum flow counts at once.
  window->QmaxEdit->setText("200");
  QTest::keyClick(window->QmaxEdit, Qt::Key_Return);
  EXPECT_EQ(window->Qmax, 200);
}

TEST_F(ZelboWindow, FourPollsAfterStartFillTheFirstEmptyColumn) {
  MeasureWorkedExample();
  EXPECT_EQ(window->StartTime, now);
  EXPECT_TRUE(window->SeriesOpen);
  EXPECT_FALSE(window->Measure.Measuring);
  EXPECT_EQ(window->Gauge1->value(), 4);
  EXPECT_EQ(Column(1), kWorkedColumn);
  EXPECT_EQ(window->EndTime, now);

  // A fifth block only redraws the chart.
  SendData(DataBlock("480", "500", "120"));
  EXPECT_EQ(window->Chart1.Bar(0), 120);
  EXPECT_EQ(Column(2), std::vector<std::string>(15));

  // The next measurement goes into column 2, in the same series.
  const TDateTime start = now;
  now += 1.0 / 24;
  Click(window->PuskButton);
  for (int i = 0; i < 4; ++i) SendData(DataBlock("480", "0,5"));
  EXPECT_EQ(window->StartTime, start);
  EXPECT_EQ(window->EndTime, now);
  // At 0.5 Hz on the control line there is no actual K-factor.
  EXPECT_EQ(Column(2)[12], "960,000");
  EXPECT_EQ(Column(2)[13], "0,000");
  EXPECT_EQ(Column(2)[14], "******");
}

TEST_F(ZelboWindow, ZeroPollsEndAtTheFirstBlockAndPollsFollowTheUpDown) {
  for (int i = 0; i < 4; ++i) QTest::keyClick(window->ChisloCiclUpDown, Qt::Key_Down);
  EXPECT_EQ(window->ChisloCiclUpDown->value(), 0);
  Click(window->PuskButton);
  SendData(DataBlock("480"));
  EXPECT_EQ(Column(1)[8], "480,000");  // row 9, the working frequency
  // Wrapping: below 0 comes 100.
  QTest::keyClick(window->ChisloCiclUpDown, Qt::Key_Down);
  EXPECT_EQ(window->ChisloCiclUpDown->value(), 100);
  EXPECT_EQ(window->Gauge1->maximum(), 100);
}

TEST_F(ZelboWindow, ChartShowsTheFlowsInCubicMetresOrPerCent) {
  SendData(DataBlock("480"));
  ASSERT_EQ(window->Chart1.BarCount(), 2);
  EXPECT_EQ(window->Chart1.Bar(0), 100);
  EXPECT_EQ(window->Chart1.Bar(1), 96);
  EXPECT_FALSE(window->Chart1.MarksShown());

  const struct {
    const char* qmax;
    bool percent;
    double control, working;
    const char* title;
  } cases[] = {
      {"200", true, 50, 48, "Расход, %"},
      {"190", true, 53, 51, "Расход, %"},  // 52.63 and 50.53 per cent: whole, as the bar marks
      {"200", false, 100, 96, "Расход, м3/ч"},
      {"0", true, 100, 96, "Расход, м3/ч"},
      {"-5", true, 100, 96, "Расход, м3/ч"},
  };
  for (const auto& c : cases) {
    SendCst(CstBlock("1", "2", c.qmax));
    if (window->CheckBox1->isChecked() != c.percent) QTest::keyClick(window->CheckBox1, Qt::Key_Space);
    SendData(DataBlock("480"));
    EXPECT_EQ(window->Chart1.Bar(0), c.control) << c.qmax << c.percent;
    EXPECT_EQ(window->Chart1.Bar(1), c.working) << c.qmax << c.percent;
    EXPECT_EQ(window->Chart1.Title(), c.title) << c.qmax << c.percent;
  }

  Click(window->LegendButton);
  EXPECT_FALSE(window->Chart1.LegendShown());
  EXPECT_TRUE(window->Chart1.MarksShown());
  Click(window->LegendButton);
  EXPECT_FALSE(window->Chart1.MarksShown());
  Click(window->D3Button);
  EXPECT_TRUE(window->Chart1.Is3D());
  EXPECT_EQ(window->Chart1.AxisMin(), 0);
  EXPECT_GE(window->Chart1.AxisMax(), 100);

  // The values written beside the bars, as the chart draws them, whole.
  SendCst(CstBlock("1", "2", "190"));
  SendData(DataBlock("480"));
  Click(window->LegendButton);
  QApplication::processEvents();
  std::vector<std::string> texts;
  for (QGraphicsItem* item : window->ChartView->scene()->items())
    if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text != nullptr && text->isVisible())
      texts.push_back(text->toPlainText().toStdString());
  for (const char* mark : {"51", "53"}) EXPECT_NE(std::find(texts.begin(), texts.end(), mark), texts.end()) << mark;
  for (const std::string& text : texts) EXPECT_FALSE(text.starts_with("5") && text.find(',') != std::string::npos) << text;
}

TEST_F(ZelboWindow, SavesAndLoadsTheTableThroughItsDialogs) {
  MeasureWorkedExample();
  now = platform::EncodeDateTime(2024, 3, 5, 10, 0, 0);
  Click(window->PuskButton);
  for (int i = 0; i < 4; ++i) SendData(DataBlock("480", "0,5"));

  Click(window->ZapomnButton);
  EXPECT_FALSE(window->SeriesOpen);
  QFileDialog* dialog = window->SaveDialog1;
  ASSERT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle(), "Сохранение результатов сличения");
  EXPECT_EQ(dialog->directory().absolutePath().toStdString(), Archive());
  ASSERT_EQ(dialog->selectedFiles().size(), 1);
  EXPECT_EQ(dialog->selectedFiles()[0].toStdString(), Archive() + "/Slich0503.tbl");
  static_cast<QDialog*>(dialog)->accept();  // the operator's "Save"

  std::string expected = Joined({"SlichTable:", "12", "05.03.2024 09:07:02", "05.03.2024 10:00:00", "2",
                                 "SlichTable_Col1:"});
  expected += Joined(kWorkedColumn) + Joined({"EndSlichTable_Col1", "SlichTable_Col2:"});
  expected += Joined({"3", "12,500", "850,000", "20,000", "30,000", "0,000", "0,500", "0,500", "480,000", "100,000",
                      "96,000", "1000,000", "960,000", "0,000", "******"});
  expected += Joined({"EndSlichTable_Col2", "EndSlichTable"});
  std::string bytes;
  ASSERT_EQ(platform::ReadFileWhole(Archive() + "/Slich0503.tbl", bytes), 0);
  EXPECT_EQ(bytes, platform::ToCp1251(expected));

  // The next "ПУСК" opens a new series.
  now += 1;
  Click(window->PuskButton);
  EXPECT_EQ(window->StartTime, now);

  // Loading: the table shows the file's columns, the last one current.
  TFZelbo other;
  Click(other.LoadButton);
  ASSERT_TRUE(other.OpenDialog1->isVisible());
  EXPECT_EQ(other.OpenDialog1->windowTitle(), "Загрузка файла с таблицей данных");
  other.OpenDialog1->selectFile(QString::fromStdString(Archive() + "/Slich0503.tbl"));
  static_cast<QDialog*>(other.OpenDialog1)->accept();
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 15; ++r) EXPECT_EQ(other.Table->Cells(c, r), window->Table->Cells(c, r)) << c << "/" << r;
  EXPECT_EQ(other.Table->Col(), 2);
}

TEST_F(ZelboWindow, TheFileDialogsSpeakRussianOpenInTheArchiveAndASaveStopsAtAnEmptyColumn) {
  // The dialogs are made when first used.
  EXPECT_TRUE(window->findChildren<QFileDialog*>().isEmpty());
  const std::unique_ptr<QTranslator> russian(platform::InstallToolkitTranslations(*qApp));
  ASSERT_NE(russian, nullptr);
  // Columns 1, 2 and 4: the fourth lies behind an empty one.
  std::vector<std::string> file = {"SlichTable:", "1", "", "", "4"};
  for (const int c : {1, 2, 4}) {
    file.push_back("SlichTable_Col" + std::to_string(c) + ":");
    file.push_back(std::to_string(c));
    file.push_back("EndSlichTable_Col" + std::to_string(c));
  }
  env.write("gap.tbl", Joined(file));
  window->LoadTable(QString::fromStdString(env.path("gap.tbl")));

  Click(window->ZapomnButton);
  QFileDialog* save = window->SaveDialog1;
  ASSERT_NE(save, nullptr);
  ASSERT_TRUE(save->isVisible());
  EXPECT_EQ(save->directory().absolutePath().toStdString(), Archive());
  EXPECT_TRUE(ButtonTexts(save).contains("Сохранить")) << ButtonTexts(save).join('|').toStdString();
  EXPECT_TRUE(ButtonTexts(save).contains("Отмена"));
  static_cast<QDialog*>(save)->accept();
  platform::TStringList saved;
  ASSERT_EQ(saved.LoadFromFile(Archive() + "/Slich0503.tbl"), 0);
  EXPECT_EQ(saved[4], "2");
  EXPECT_EQ(std::count(saved.Lines().begin(), saved.Lines().end(), "SlichTable_Col4:"), 0);
  ASSERT_EQ(Boxes().size(), 1);
  EXPECT_EQ(Boxes()[0]->text(), "Сохранены столбцы 1-2: столбцы после пустого столбца 3 не записаны.");

  Click(window->LoadButton);
  QFileDialog* open = window->OpenDialog1;
  ASSERT_NE(open, nullptr);
  ASSERT_TRUE(open->isVisible());
  EXPECT_EQ(open->directory().absolutePath().toStdString(), Archive());
  EXPECT_TRUE(ButtonTexts(open).contains("Открыть")) << ButtonTexts(open).join('|').toStdString();
  EXPECT_TRUE(ButtonTexts(open).contains("Отмена"));
  open->reject();
}

TEST_F(ZelboWindow, DeleteUndoAndSortThroughTheButtons) {
  // Five columns from a file; column 2 has an empty cell in row 5.
  std::vector<std::string> file = {"SlichTable:", "1", "", "", "5"};
  for (int c = 1; c <= 5; ++c) {
    file.push_back("SlichTable_Col" + std::to_string(c) + ":");
    for (int r = 1; r <= 15; ++r) file.push_back(c == 2 && r == 5 ? "" : std::to_string(6 - c) + "." + std::to_string(r));
    file.push_back("EndSlichTable_Col" + std::to_string(c));
  }
  file.push_back("EndSlichTable");
  env.write("five.tbl", platform::ToCp1251(Joined(file)));
  window->LoadTable(QString::fromStdString(env.path("five.tbl")));
  const std::vector<std::string> second = Column(2);
  EXPECT_EQ(second[4], "");
  EXPECT_EQ(second[5], "4.6");

  ASSERT_TRUE(window->Table->SetCurrentCell(2, 1));
  Click(window->UdalButton);
  EXPECT_EQ(Column(2)[0], "3.1");
  EXPECT_EQ(Column(4)[0], "1.1");
  EXPECT_EQ(Column(5), std::vector<std::string>(15));
  Click(window->OtmenButton);
  EXPECT_EQ(Column(2), second);
  EXPECT_EQ(Column(3)[0], "3.1");

  // Sorting by the rows as text: "1.1" .. "5.1".
  Click(window->SortButton);
  EXPECT_EQ(Column(1)[0], "1.1");
  EXPECT_EQ(Column(4), second);
  EXPECT_EQ(Column(5)[0], "5.1");
  EXPECT_EQ(window->Table->Cells(4, 0), "4");
}

TEST_F(ZelboWindow, FullTableRefusesANewMeasurement) {
  std::vector<std::string> file = {"SlichTable:", "1", "", "", "59"};
  for (int c = 1; c <= 59; ++c) {
    file.push_back("SlichTable_Col" + std::to_string(c) + ":");
    file.push_back("1");
    file.push_back("EndSlichTable_Col" + std::to_string(c));
  }
  env.write("full.tbl", Joined(file));
  window->LoadTable(QString::fromStdString(env.path("full.tbl")));
  Click(window->PuskButton);
  EXPECT_FALSE(window->Measure.Measuring);
  ASSERT_EQ(Boxes().size(), 1);
  EXPECT_EQ(Boxes()[0]->windowTitle(), "Модуль сличения");
  // A deleted column makes room again.
  ASSERT_TRUE(window->Table->SetCurrentCell(59, 1));
  Click(window->UdalButton);
  Click(window->PuskButton);
  EXPECT_TRUE(window->Measure.Measuring);
}

TEST_F(ZelboWindow, TheClientHearsOfAnotherLineAndOfClosing) {
  std::vector<int> heard;
  window->OnAutoRefresh.TakeOver([&](int code) { heard.push_back(code); });
  window->show();
  StepUp(window->SlichTprUpDown);
  StepUp(window->ChisloCiclUpDown);  // not for the client
  SendCst(CstBlock("1", "5", "100"));  // nor a new maximum
  EXPECT_TRUE(window->close());
  EXPECT_EQ(heard, std::vector<int>({1, 100}));
  EXPECT_EQ(window->GetStrData("GetNumSlichTpr"), "3");
}

// The window's automation class on a bus of the test's own, its client in a
// process of its own; the test's event loop serves the client's calls.
TEST_F(ZelboWindow, EventsReachTheSinkOfTheNewestObjectOnly) {
  testsupport::PrivateBus bus(env.dir());
  TAutoZelbo automation(platform::kAutoZelbo);
  ASSERT_TRUE(automation.Publish()) << automation.ErrorText().toStdString();
  automation.Attach(window.get());
  testsupport::AutoClient client(platform::kAutoZelbo);
  client.ServeWhileWaiting([] { QCoreApplication::processEvents(); });
  testsupport::Advise(client);
  StepUp(window->SlichTprUpDown);
  EXPECT_EQ(client.NextEvent(), 1);
  EXPECT_EQ(client.Call("get GetNumSlichTpr"), "reply 3");

  // Once the object is released, choosing a line fires nothing and fails nothing.
  EXPECT_EQ(client.Call("release"), "ok");
  StepUp(window->SlichTprUpDown);
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(client.Quiet());
  automation.Attach(nullptr);
}

TEST_F(ZelboWindow, FontsFollowTheWindowsSizeAndComeBackWithIt) {
  window->resize(1100, 720);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const int points = window->PuskButton->font().pointSize();
  // The smaller ratio to the size it was built at, to the even neighbour,
  // but not below 8 points.
  for (const QSize size : {QSize(2200, 1440), QSize(1300, 700), QSize(800, 600), QSize(1100, 720)}) {
    window->resize(size);
    const double k = std::min(window->width() / 1100.0, window->height() / 720.0);
    const int expected = std::max(static_cast<int>(platform::RoundHalfEven(points * k)), 8);
    EXPECT_EQ(window->PuskButton->font().pointSize(), expected) << size.width();
    EXPECT_EQ(window->Table->font().pointSize(), expected) << size.width();
  }
  EXPECT_EQ(window->PuskButton->font().pointSize(), points);
}

TEST_F(ZelboWindow, EveryControlShowsWholeFrom800x600To1920x1080) {
  MeasureWorkedExample();
  const QString folder = QStringLiteral(QEN_ARTIFACT_DIR);
  ASSERT_TRUE(QDir().mkpath(folder));
  window->show();
  for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)}) {
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    window->resize(size);
    // The layout follows the fonts of that size.
    QApplication::processEvents();
    QApplication::processEvents();
    const QStringList faults = testsupport::ShownFaults(window.get());
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EXPECT_TRUE(window->grab().save(folder + QString("/size-zelbo-%1x%2.png").arg(size.width()).arg(size.height())));
  }
}

TEST_F(ZelboWindow, Screenshot) {
  MeasureWorkedExample();
  Click(window->PuskButton);
  for (int i = 0; i < 4; ++i) SendData(DataBlock("481", "500", "101,5"));
  window->resize(1366, 768);
  window->show();
  QApplication::processEvents();  // the layout follows the fonts of that size
  const QStringList faults = testsupport::ShownFaults(window.get());
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  const QString folder = QStringLiteral(QEN_ARTIFACT_DIR);
  ASSERT_TRUE(QDir().mkpath(folder));
  const QPixmap shot = window->grab();
  EXPECT_EQ(shot.size(), QSize(1366, 768));
  EXPECT_TRUE(shot.save(folder + "/zelbo-window.png"));
  // A new window is as large as the form was built, where the screen holds
  // that: the offscreen screen of 800 x 800 holds its height, not its width.
  TFZelbo fresh;
  EXPECT_EQ(fresh.size(), QSize(800, 720));
  // The smallest size the window takes, which an 800 x 600 screen holds.
  EXPECT_LE(window->minimumSizeHint().width(), 800);
  EXPECT_LE(window->minimumSizeHint().height(), 600);
  // The form's own size, with the values on the bars.
  window->resize(1100, 720);
  Click(window->LegendButton);
  QApplication::processEvents();
  EXPECT_TRUE(window->grab().save(folder + "/zelbo-window-marks.png"));
}

}  // namespace
