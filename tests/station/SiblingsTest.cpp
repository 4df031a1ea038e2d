// The station window feeding the programs beside it, on a bus of each test's
// own: the comparison program (its window and automation class in this
// process, or the Zelbo program started by the bus), and stand-ins for the
// prover program and the mimic diagram in processes of their own that tell
// what they receive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QLineEdit>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QMessageBox>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comparison/UTlbZelbo.h"
#include "comparison/UZelbo.h"
#include "comparison/UpDownEdit.h"
#include "engine/QenCalcA.h"
#include "exchange/FelLam.h"
#include "platform/AutomationClass.h"
#include "automation/AutomationClient.h"
#include "platform/Numbers.h"
#include "station/UQen.h"
#include "controls/NewGrids.h"
#include "station/pages/ConstPage.h"
#include "station/pages/PasswordPanel.h"
#include "tests/support/AutoClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LayoutCheck.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Programs.h"
#include "tests/support/TestEnv.h"

namespace {

using testsupport::ChildProcess;
using testsupport::kWait;

QString Shown(const std::string& text) {
  return QString::fromStdString(text).replace('\r', QLatin1String("\\r")).replace('\n', QLatin1String("\\n"));
}

// Records the window's form messages of the sibling programs.
class SiblingMessages : public QObject {
 public:
  explicit SiblingMessages(QObject* window) { window->installEventFilter(this); }
  std::vector<std::pair<int, int>> seen;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != TQenRefreshEvent::WM_QEN_REFRESH) return false;
    const auto* m = static_cast<const TQenRefreshEvent*>(event);
    if (m->Code == 160 || m->Code == 161 || m->Code == 179) seen.emplace_back(m->Code, m->Param);
    return false;
  }
};

// An outside program the station feeds, in a process of its own.
class FakePeer {
 public:
  explicit FakePeer(const platform::AutomationClass& cls)
      : process_({testsupport::FakeSiblingPath(), std::string(cls.library), std::string(cls.className)}) {
    EXPECT_TRUE(process_.AwaitLine("ready"));
  }

  void Tell(const std::string& line) { process_.WriteLine(line); }

  // What it received next, while this process goes on serving.
  std::string Next() {
    for (const auto until = std::chrono::steady_clock::now() + kWait; std::chrono::steady_clock::now() < until;) {
      if (const std::optional<std::string> line = process_.ReadLine(std::chrono::milliseconds(5))) return *line;
      QCoreApplication::processEvents();
    }
    return "timeout";
  }

  ChildProcess& Process() { return process_; }

 private:
  ChildProcess process_;
};

class Siblings : public ::testing::Test {
 protected:
  Siblings() {
    platform::SetSystemDecimalSeparator(',');
    window = std::make_unique<TFQen>();
    // The cycles come when a test posts them.
    window->FelLam1->ExecSet("CmdPauze 1");
    Engine().SetCntTpr(3);
    // As after a password has been accepted.
    window->UstCheckListBox->setEnabled(true);
  }

  TQenCalcA& Engine() { return *window->QenCalc1; }

  // The operator ticks or unticks an item, by the keyboard.
  void Toggle(int item) {
    window->UstCheckListBox->setCurrentRow(item);
    QTest::keyClick(window->UstCheckListBox, Qt::Key_Space);
  }
  bool Ticked(int item) const { return window->UstCheckListBox->item(item)->checkState() == Qt::Checked; }

  // One data cycle's full refresh.
  void Cycle() { QCoreApplication::postEvent(window.get(), new TQenRefreshEvent(TFQen::kFullRefresh, 0)); }

  template <typename Condition>
  static bool Await(Condition holds) {
    return QTest::qWaitFor(holds, static_cast<int>(kWait.count()));
  }

  static bool Connected(const platform::AutomationClient* client) {
    return client != nullptr && client->IsConnected();
  }

  // The alarm lines that say a program was switched off for failing.
  std::vector<std::string> SiblingAlarms() {
    std::vector<std::string> lines;
    for (const std::string& line : Engine().ListAlarm().Lines())
      if (line.starts_with("Нет связи с программой")) lines.push_back(line);
    return lines;
  }

  testsupport::TestEnv env;
  testsupport::PrivateBus bus{env.dir()};
  std::unique_ptr<TFQen> window;
};

// The comparison program's window and automation class, in this process.
class InProcessZelbo {
 public:
  InProcessZelbo() : automation(platform::kAutoZelbo) {
    EXPECT_TRUE(automation.Publish()) << automation.ErrorText().toStdString();
    automation.Attach(&window);
  }
  ~InProcessZelbo() { automation.Attach(nullptr); }

  TAutoZelbo automation;
  TFZelbo window;
};

TEST_F(Siblings, TheComparisonProgramIsFedEveryCycleAndHeard) {
  Engine().SetAlarmTpr(1, 0, 250);
  Engine().SetAlarmTpr(2, 0, 300);
  InProcessZelbo zelbo;
  Toggle(TFQen::kItemZelbo);
  EXPECT_TRUE(Ticked(TFQen::kItemZelbo));
  EXPECT_EQ(window->ZelboActive, 1);
  ASSERT_TRUE(Await([&] { return Connected(window->AutoZelbo1); }));

  // The first cycle asks for the line (2 at first), sends its constants and its data.
  Cycle();
  ASSERT_TRUE(Await([&] { return !zelbo.window.DataList.Empty(); }));
  EXPECT_EQ(window->ZelboLine, 2);
  EXPECT_EQ(zelbo.window.CstList.Text(), Engine().GetStrData("GetCstForSlich 1"));
  EXPECT_EQ(zelbo.window.DataList.Text(), Engine().GetStrData("GetDataForSlich 1"));
  EXPECT_TRUE(Await([&] { return zelbo.window.QmaxEdit->text() == "250"; }));

  // Later cycles send the data only.
  zelbo.window.CstList.Clear();
  zelbo.window.DataList.Clear();
  Engine().SetMgnDataTpr(1, 8, 96.5);
  Cycle();
  ASSERT_TRUE(Await([&] { return !zelbo.window.DataList.Empty(); }));
  EXPECT_EQ(zelbo.window.DataList.Text(), Engine().GetStrData("GetDataForSlich 1"));
  EXPECT_TRUE(zelbo.window.CstList.Empty());

  // The operator chooses line 3 there: its constants come.
  QTest::keyClick(zelbo.window.SlichTprUpDown, Qt::Key_Up);
  ASSERT_TRUE(Await([&] { return window->ZelboLine == 3 && !zelbo.window.CstList.Empty(); }));
  EXPECT_EQ(zelbo.window.CstList.Text(), Engine().GetStrData("GetCstForSlich 2"));
  Cycle();
  ASSERT_TRUE(Await([&] { return zelbo.window.DataList.Text() == Engine().GetStrData("GetDataForSlich 2"); }));

  // Its window closes: the item is unticked and nothing more is sent.
  EXPECT_TRUE(zelbo.window.close());
  ASSERT_TRUE(Await([&] { return !Ticked(TFQen::kItemZelbo); }));
  EXPECT_EQ(window->AutoZelbo1, nullptr);
  EXPECT_EQ(window->ZelboActive, 0);
  EXPECT_EQ(window->ZelboLine, 0);
  ASSERT_TRUE(Await([&] { return zelbo.automation.ObjectCount() == 0; }));

  // Ticked again: a new connection, and the first cycle asks for the line again.
  Toggle(TFQen::kItemZelbo);
  ASSERT_TRUE(Await([&] { return Connected(window->AutoZelbo1); }));
  zelbo.window.CstList.Clear();
  Cycle();
  ASSERT_TRUE(Await([&] { return !zelbo.window.CstList.Empty(); }));
  EXPECT_EQ(window->ZelboLine, 3);
  EXPECT_EQ(zelbo.window.CstList.Text(), Engine().GetStrData("GetCstForSlich 2"));

  // Unticked by the operator: the object is let go of.
  Toggle(TFQen::kItemZelbo);
  EXPECT_EQ(window->AutoZelbo1, nullptr);
  EXPECT_EQ(window->ZelboLine, 0);
  EXPECT_TRUE(Await([&] { return zelbo.automation.ObjectCount() == 0; }));
}

TEST_F(Siblings, TheProverIsServedOnItsEvents) {
  Engine().SetCstTpr(2, 0, 12345);
  Engine().SetMgnDataTpr(2, 2, 35.5);
  Engine().SetMgnDataTpr(2, 3, 0.42);
  Engine().SetMgnDataSum(2, 12.5);
  Engine().SetMgnDataSum(4, 850.25);
  FakePeer prover(platform::kAutoVdr);
  prover.Tell("answer 3");
  Toggle(TFQen::kItemVdr);
  EXPECT_EQ(prover.Next(), "advise");
  ASSERT_TRUE(Await([&] { return Connected(window->AutoCltVdr1); }));

  // Event 2 before event 1 does nothing; after 1 each cycle asks for the
  // line while it is not known, marks it, and sends the four values.
  prover.Tell("fire 2");
  prover.Tell("fire 1");
  ASSERT_TRUE(Await([&] { return window->VdrWantsData; }));
  EXPECT_EQ(window->VdrActive, 1);
  Cycle();
  const std::string data = "call SetStrData SetStrDataTpr 35,5\\r\\n0,42\\r\\n12,5\\r\\n850,25\\r\\n";
  EXPECT_EQ(prover.Next(), "call GetStrData GetCstPvr 1");
  EXPECT_EQ(prover.Next(), data);
  EXPECT_EQ(window->VdrLine, 3);
  EXPECT_EQ(Engine().GetStrData("GetNumPovTpr"), "2");
  Cycle();
  EXPECT_EQ(prover.Next(), data);

  // 2: the line is asked, marked, and its meter number sent; 10: its coefficients.
  Engine().SetNumPovTpr(-1);
  prover.Tell("fire 2");
  EXPECT_EQ(prover.Next(), "call GetStrData GetCstPvr 1");
  EXPECT_EQ(prover.Next(), "call SetStrData SetZavNumTpr 12345");
  EXPECT_EQ(Engine().GetStrData("GetNumPovTpr"), "2");
  prover.Tell("fire 10");
  EXPECT_EQ(prover.Next(), "call SetStrData SetStrAbcTpr " + Shown(Engine().GetStrData("GetKoefTpr 2")).toStdString());

  // A reply that is not a number: line -1, which the engine takes for none.
  prover.Tell("answer three");
  prover.Tell("fire 2");
  EXPECT_EQ(prover.Next(), "call GetStrData GetCstPvr 1");
  EXPECT_EQ(prover.Next(), "call SetStrData SetZavNumTpr 0");
  EXPECT_EQ(window->VdrLine, -1);
  EXPECT_EQ(Engine().GetStrData("GetNumPovTpr"), "2");
  // 10 with the line not known asks for it first.
  prover.Tell("answer 1");
  prover.Tell("fire 10");
  EXPECT_EQ(prover.Next(), "call GetStrData GetCstPvr 1");
  EXPECT_EQ(prover.Next(), "call SetStrData SetStrAbcTpr " + Shown(Engine().GetStrData("GetKoefTpr 0")).toStdString());

  // Unticked: the prover is let go of, and no line is under proving.
  Toggle(TFQen::kItemVdr);
  EXPECT_EQ(prover.Next(), "unadvise");
  EXPECT_EQ(prover.Next(), "release");
  EXPECT_EQ(window->AutoCltVdr1, nullptr);
  EXPECT_FALSE(window->VdrWantsData);
  EXPECT_EQ(window->VdrActive, 0);
  EXPECT_EQ(window->VdrLine, 0);
  EXPECT_EQ(Engine().GetStrData("GetNumPovTpr"), "-1");
}

// The line numbers the programs report are counted from before they reach
// the engine: a number that names no line a station can have is taken as
// no number at all, so the extremes of an integer count from nowhere.
TEST_F(Siblings, ALineNumberBeyondAnyStationIsTakenAsNone) {
  Engine().SetCstTpr(0, 0, 111);
  const struct {
    const char* reply;
    int line;
  } proverCases[] = {{"-2147483647,7", -1}, {"-2147483648", -1}, {"2147483647", -1}, {"1e300", -1},
                     {"14", -1},            {"-2", -1},          {"0", 0},           {"13,4", 13},
                     {"0,5", 0},            {"1,5", 2}};
  FakePeer prover(platform::kAutoVdr);
  Toggle(TFQen::kItemVdr);
  EXPECT_EQ(prover.Next(), "advise");
  ASSERT_TRUE(Await([&] { return Connected(window->AutoCltVdr1); }));
  prover.Tell("fire 1");
  ASSERT_TRUE(Await([&] { return window->VdrWantsData; }));
  for (const auto& c : proverCases) {
    SCOPED_TRACE(c.reply);
    Engine().SetNumPovTpr(5);
    prover.Tell(std::string("answer ") + c.reply);
    prover.Tell("fire 2");
    EXPECT_EQ(prover.Next(), "call GetStrData GetCstPvr 1");
    EXPECT_EQ(prover.Next(), "call SetStrData SetZavNumTpr " + std::to_string(Engine().GetCstTpr(c.line - 1, 0)));
    EXPECT_EQ(window->VdrLine, c.line);
    EXPECT_EQ(Engine().GetStrData("GetNumPovTpr"), std::to_string(c.line > 0 ? c.line - 1 : c.line == 0 ? -1 : 5));
  }

  const struct {
    const char* reply;
    int line;
  } comparisonCases[] = {{"-2147483648", -1}, {"2147483647", -1}, {"14", -1}, {"0", 0}, {"13", 13}, {"1", 1}};
  FakePeer zelbo(platform::kAutoZelbo);
  Toggle(TFQen::kItemZelbo);
  EXPECT_EQ(zelbo.Next(), "advise");
  ASSERT_TRUE(Await([&] { return Connected(window->AutoZelbo1); }));
  for (const auto& c : comparisonCases) {
    SCOPED_TRACE(c.reply);
    zelbo.Tell(std::string("answer ") + c.reply);
    zelbo.Tell("fire 1");
    EXPECT_EQ(zelbo.Next(), "call GetStrData GetNumSlichTpr");
    EXPECT_EQ(zelbo.Next(), "call SetStrData SetCstForSlich " +
                                Shown(Engine().GetStrData("GetCstForSlich " + std::to_string(c.line - 1))).toStdString());
    EXPECT_EQ(window->ZelboLine, c.line);
    // A cycle asks again while no line is known, then sends the data.
    Cycle();
    if (c.line <= 0) {
      EXPECT_EQ(zelbo.Next(), "call GetStrData GetNumSlichTpr");
      EXPECT_TRUE(zelbo.Next().starts_with("call SetStrData SetCstForSlich "));
    }
    EXPECT_EQ(zelbo.Next(), "call SetStrData SetDataForSlich " +
                                Shown(Engine().GetStrData("GetDataForSlich " + std::to_string(c.line - 1))).toStdString());
  }
}

TEST_F(Siblings, TheProversResultsAreReadIntoTheLineUnderProving) {
  FakePeer prover(platform::kAutoVdr);
  // One answer serves both questions: each command finds its own block in it.
  prover.Tell("answer CopyAbc:\\r\\n1\\r\\n2\\r\\n3\\r\\nEndCopyAbc\\r\\nPointTpr:\\r\\n10\\r\\n1150\\r\\nEndPointTpr");
  Toggle(TFQen::kItemVdr);
  EXPECT_EQ(prover.Next(), "advise");
  ASSERT_TRUE(Await([&] { return Connected(window->AutoCltVdr1); }));
  station::ConstPage& page = window->ConstBuilt();
  window->PrlOk = true;
  window->PrlLevel = 1;
  window->ApplyRights();
  page.NomerLinUpDown->setValue(2);
  page.TprPageControl->setCurrentIndex(1);
  page.TprKoefCombo->setCurrentIndex(3);  // "Счит. данные"
  // Not before the prover asked for data.
  QTest::mouseClick(page.TprKoefButton, Qt::LeftButton);
  prover.Tell("fire 1");
  ASSERT_TRUE(Await([&] { return window->VdrWantsData; }));
  window->VdrLine = 2;
  QTest::mouseClick(page.TprKoefButton, Qt::LeftButton);
  EXPECT_EQ(prover.Next(), "call GetStrData GetAbcTpr");
  EXPECT_EQ(prover.Next(), "call GetStrData GetPntTpr");
  ASSERT_TRUE(Await([&] { return Engine().GetPointTpr(1, 0, 0) == 10; }));
  EXPECT_EQ(Engine().GetPointTpr(1, 1, 0), 1150);
  EXPECT_EQ(Engine().GetCopyAbc(0, 2), 3);
  // The line shown is the one under proving: the page shows what came.
  EXPECT_EQ(page.PntTprGrid->Cells(1, 1), "1150,000");
  EXPECT_EQ(page.KoefTprGrid->Cells(2, 1), "3,000");
}

TEST_F(Siblings, TheMimicDiagramGetsTheNamedValuesAndIsHeard) {
  SiblingMessages messages(window.get());
  FakePeer mimic(platform::kAutoDerva);
  Toggle(TFQen::kItemDerva);
  EXPECT_EQ(mimic.Next(), "advise");
  ASSERT_TRUE(Await([&] { return Connected(window->AutoDerva1); }));
  Cycle();
  EXPECT_EQ(mimic.Next(), "call SetNewStrMgnData " + Shown(Engine().GetNewStrMgnDataQen()).toStdString());

  // 105 (ready) is not posted; any other code is, and 100 ends it.
  mimic.Tell("fire 105");
  mimic.Tell("fire 7");
  ASSERT_TRUE(Await([&] { return !messages.seen.empty(); }));
  EXPECT_EQ(messages.seen, (std::vector<std::pair<int, int>>{{179, 7}}));
  EXPECT_TRUE(Ticked(TFQen::kItemDerva));
  mimic.Tell("fire 100");
  ASSERT_TRUE(Await([&] { return !Ticked(TFQen::kItemDerva); }));
  EXPECT_EQ(window->AutoDerva1, nullptr);
  EXPECT_EQ(mimic.Next(), "unadvise");
  EXPECT_EQ(mimic.Next(), "release");
}

TEST_F(Siblings, AProgramThatCannotBeReachedStaysTickedWithoutAClient) {
  for (const int item : {TFQen::kItemVdr, TFQen::kItemZelbo, TFQen::kItemDerva}) {
    SCOPED_TRACE(item);
    Toggle(item);
    ASSERT_TRUE(Await([&] {
      return window->AutoCltVdr1 == nullptr && window->AutoZelbo1 == nullptr && window->AutoDerva1 == nullptr;
    }));
    EXPECT_TRUE(Ticked(item));
  }
  EXPECT_EQ(window->ZelboActive, 0);
  Cycle();
  QCoreApplication::sendPostedEvents();
  // Said nowhere: no message box, no alarm line.
  EXPECT_TRUE(window->findChildren<QMessageBox*>().empty());
  EXPECT_TRUE(SiblingAlarms().empty());

  // "Модуль сети" does nothing.
  Toggle(TFQen::kItemNet);
  EXPECT_TRUE(Ticked(TFQen::kItemNet));
  Toggle(TFQen::kItemNet);
  EXPECT_FALSE(Ticked(TFQen::kItemNet));
}

TEST_F(Siblings, TheWindowsDestructionLetsGoOfEveryProgram) {
  FakePeer prover(platform::kAutoVdr), mimic(platform::kAutoDerva);
  Toggle(TFQen::kItemVdr);
  Toggle(TFQen::kItemDerva);
  EXPECT_EQ(prover.Next(), "advise");
  EXPECT_EQ(mimic.Next(), "advise");
  ASSERT_TRUE(Await([&] { return Connected(window->AutoCltVdr1) && Connected(window->AutoDerva1); }));
  window.reset();
  for (FakePeer* peer : {&prover, &mimic}) {
    EXPECT_EQ(peer->Next(), "unadvise");
    EXPECT_EQ(peer->Next(), "release");
  }
}

TEST_F(Siblings, UntickedBeforeTheProgramAnswersLeavesNothingBehind) {
  FakePeer prover(platform::kAutoVdr);
  Toggle(TFQen::kItemVdr);
  Toggle(TFQen::kItemVdr);
  EXPECT_EQ(window->AutoCltVdr1, nullptr);
  // The object made for the client that let go is given back at once.
  EXPECT_EQ(prover.Next(), "release");
}

TEST_F(Siblings, TheBusStartsTheComparisonProgramAndItEndsWhenLetGo) {
  ChildProcess registration({ZELBO_PROGRAM_PATH, "/REGSERVER"});
  ASSERT_EQ(registration.Wait(), 0);
  Toggle(TFQen::kItemZelbo);
  ASSERT_TRUE(Await([&] { return Connected(window->AutoZelbo1); }));
  Cycle();
  ASSERT_TRUE(Await([&] { return window->ZelboLine == 2; }));

  Toggle(TFQen::kItemZelbo);
  testsupport::AutoClient watcher(platform::kAutoZelbo);
  watcher.ServeWhileWaiting([] { QCoreApplication::processEvents(); });
  EXPECT_EQ(watcher.Call("wait-gone"), "gone");
}

// The Zelbo program ended from outside (a signal, the end of the session)
// says that it closes, as when its window closes: the station unticks it
// quietly, with no alarm line about a lost program.
TEST_F(Siblings, TheComparisonProgramSaysItClosesHoweverItEnds) {
  for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signo);
    auto zelbo = testsupport::StartServing(ZELBO_PROGRAM_PATH, platform::kAutoZelbo);
    Toggle(TFQen::kItemZelbo);
    ASSERT_TRUE(Await([&] { return Connected(window->AutoZelbo1); }));
    zelbo->Kill(signo);
    ASSERT_TRUE(Await([&] { return !Ticked(TFQen::kItemZelbo); }));
    EXPECT_EQ(zelbo->Wait(), 0);
    EXPECT_EQ(window->AutoZelbo1, nullptr);
    EXPECT_EQ(window->ZelboActive, 0);
    EXPECT_TRUE(SiblingAlarms().empty()) << SiblingAlarms().front();
  }
}

// The cycles of the module line at their period, with a mimic diagram that
// is killed and a prover that stops answering.
TEST_F(Siblings, FailingProgramsAreSwitchedOffWhileTheCyclesGoOn) {
  EXPECT_EQ(window->SetStrData("SetCstSum 15 2"), "2");
  window.reset();
  window = std::make_unique<TFQen>();
  window->UstCheckListBox->setEnabled(true);
  std::vector<std::chrono::steady_clock::time_point> cycles;
  window->OnAutoRefresh.TakeOver([&](int code) {
    if (code == 1) cycles.push_back(std::chrono::steady_clock::now());
  });

  FakePeer prover(platform::kAutoVdr), mimic(platform::kAutoDerva);
  prover.Tell("answer 1");
  Toggle(TFQen::kItemVdr);
  Toggle(TFQen::kItemDerva);
  ASSERT_TRUE(Await([&] { return Connected(window->AutoCltVdr1) && Connected(window->AutoDerva1); }));
  prover.Tell("fire 1");
  ASSERT_TRUE(Await([&] { return window->VdrWantsData; }));

  mimic.Process().Kill(SIGKILL);
  ASSERT_TRUE(Await([&] { return !Ticked(TFQen::kItemDerva); }));
  EXPECT_EQ(window->AutoDerva1, nullptr);
  ASSERT_EQ(SiblingAlarms().size(), 1u);
  EXPECT_TRUE(SiblingAlarms()[0].starts_with("Нет связи с программой \"Мнемосхемы\", она отключена  "));

  // A prover that no longer answers: the next cycle's call runs out.
  prover.Process().Kill(SIGSTOP);
  const auto stopped = std::chrono::steady_clock::now();
  ASSERT_TRUE(Await([&] { return !Ticked(TFQen::kItemVdr); }));
  const auto unticked = std::chrono::steady_clock::now();
  EXPECT_EQ(window->AutoCltVdr1, nullptr);
  ASSERT_EQ(SiblingAlarms().size(), 2u);
  EXPECT_TRUE(SiblingAlarms()[1].starts_with("Нет связи с программой \"Модуль ТПУ\", она отключена  "));
  EXPECT_EQ(window->VdrActive, 0);
  prover.Process().Kill(SIGCONT);

  // The cycle whose call went unanswered, and the next one while the call
  // was still open, each at its period.
  EXPECT_GE(unticked - stopped, std::chrono::milliseconds(platform::AutomationClient::kCallTimeout));
  const auto during = std::count_if(cycles.begin(), cycles.end(), [&](auto t) { return t > stopped && t < unticked; });
  EXPECT_GE(during, 2);
  for (std::size_t i = 1; i < cycles.size(); ++i)
    EXPECT_LT(cycles[i] - cycles[i - 1], std::chrono::milliseconds(3000)) << i;
  window->OnAutoRefresh.Clear();
}

TEST_F(Siblings, Screenshot) {
  FakePeer mimic(platform::kAutoDerva);
  Toggle(TFQen::kItemDerva);
  Toggle(TFQen::kItemNet);
  ASSERT_TRUE(Await([&] { return Connected(window->AutoDerva1); }));
  window->PageControl1->setCurrentWidget(window->TabSheet2);
  window->RPPageControl2->setCurrentWidget(window->DopSheet);
  window->resize(1366, 768);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QApplication::processEvents();  // the pages first shown are made and laid out
  testsupport::TLayoutRules rules;
  rules.Floating = {window->PrlPanel};  // over the pages by design
  const QStringList faults = testsupport::ShownFaults(window.get(), rules);
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  const QString folder = QStringLiteral(QEN_ARTIFACT_DIR);
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(window->grab().save(folder + "/station-siblings.png"));
}

}  // namespace
