// The station window in this process, on Qt's offscreen platform, with its
// engine in a hermetic folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "engine/QenCalcA.h"
#include "exchange/FelLam.h"
#include "exchange/prbr32.h"
#include "modules/link/tp9171.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/Shutdown.h"
#include "station/Panels.h"
#include "station/UQen.h"
#include "station/pages/ConstPage.h"
#include "station/pages/ObmenPage.h"
#include "station/pages/OperPage.h"
#include "station/pages/SoobPage.h"
#include "tests/support/AnalogModule.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ModuleEmulator.h"
#include "tests/support/TestEnv.h"
#include "tests/station/WindowFixture.h"

namespace {

using Message = std::pair<int, int>;  // form message code and argument
using Messages = std::vector<Message>;

// Records the window's form messages; a swallowing recorder keeps them from
// the window, so that only the mapping is seen.
class MessageRecorder : public QObject {
 public:
  MessageRecorder(QObject* window, bool swallow) : swallow_(swallow) { window->installEventFilter(this); }
  Messages seen;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != TQenRefreshEvent::WM_QEN_REFRESH) return false;
    const auto* m = static_cast<const TQenRefreshEvent*>(event);
    seen.emplace_back(m->Code, m->Param);
    return swallow_;
  }

 private:
  const bool swallow_;
};

class Window : public WindowFixture {
 protected:
  void ShowMessagesPage(int list) {
    window->PageControl1->setCurrentWidget(window->TabSheet2);
    window->RPPageControl2->setCurrentWidget(window->SoobSheet);
    window->SoobBuilt().ComboSoob->setCurrentIndex(list);
  }

  // Runs the event loop until the automation hook hears `code`; the codes
  // heard on the way are kept in `heard`.
  bool AwaitCode(int code) {
    QEventLoop loop;
    bool found = false;
    window->OnAutoRefresh.TakeOver([&](int v) {
      heard.push_back(v);
      if (v == code && !found) {
        found = true;
        loop.quit();
      }
    });
    QTimer::singleShot(testsupport::kWait, &loop, &QEventLoop::quit);
    loop.exec();
    window->OnAutoRefresh.Clear();
    return found;
  }

  QList<QMessageBox*> Boxes() const { return window->findChildren<QMessageBox*>(); }

  std::vector<int> heard;
};

QStringList Captions(const QTabWidget* pages) {
  QStringList captions;
  for (int i = 0; i < pages->count(); ++i) captions << pages->tabText(i);
  return captions;
}

TEST_F(Window, CreationLoadsTheEngineAndOpensOnTheOperationalPage) {
  EXPECT_EQ(window->windowTitle(), "Модуль СИКН. Версия 2.53");
  ASSERT_GT(Engine().ListAlarm().Count(), 0);
  EXPECT_TRUE(Engine().ListAlarm()[Engine().ListAlarm().Count() - 1].starts_with("Повторный запуск комплекса! "));
  EXPECT_EQ(Engine().GetCntRepData(6), 73);

  EXPECT_EQ(Captions(window->PageControl1),
            QStringList({"Оперативные данные", "Данные для контроля", "Константы"}));
  EXPECT_EQ(Captions(window->RPPageControl1), QStringList({"Накопленные", "Мгновенные"}));
  EXPECT_EQ(Captions(window->RPPageControl2),
            QStringList({"Тренды", "Сообщения", "Обмен", "Дополнительные", "Звуки"}));
  EXPECT_EQ(window->PageControl1->currentWidget(), window->TabSheet1);
  EXPECT_EQ(window->RPPageControl1->currentWidget(), window->MgnSheet);
  EXPECT_EQ(window->RPPageControl2->currentWidget(), window->ZvukSheet);
  EXPECT_FALSE(window->Timer1->isActive());
  EXPECT_EQ(window->Timer1->interval(), 2000);
  EXPECT_FALSE(window->PrlOk);
}

TEST_F(Window, OpensTheLineInTheEnginesFolderAtItsPollPeriod) {
  const struct {
    const char* pathFile;  // "QenPathFile.txt"; nullptr: none
    const char* sent;      // the folder SetPathCfg got
    const char* firstLine;
  } cases[] = {
      {nullptr, "c:\\Fel\\Lam\\CfgQen\\", "c:\\Fel\\Lam\\CfgQen\\"},
      {"", "c:\\Fel\\Lam\\CfgQen\\", "c:\\Fel\\Lam\\CfgQen"},
      {"d:\\Lam\\Cfg\r\nc:\\Trend\\\r\n", "d:\\Lam\\Cfg\\", "d:\\Lam\\Cfg"},
      {"d:\\Lam\\Cfg\\ 2\r\n", "d:\\Lam\\Cfg\\ 2\\", "d:\\Lam\\Cfg\\ 2"},
  };
  EXPECT_EQ(window->SetStrData("SetCstSum 15 2"), "2");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pathFile != nullptr ? c.pathFile : "none");
    window.reset();
    std::filesystem::remove(Saved("QenPathFile.txt"));
    if (c.pathFile != nullptr) env.write("root/c/Fel/Qen/QenPathFile.txt", c.pathFile);
    window = std::make_unique<TFQen>();
    EXPECT_EQ(window->FelLam1->PathCfg(), c.sent);
    EXPECT_EQ(window->QenCalc1->ListPathFile()[0], c.firstLine);
    EXPECT_EQ(window->FelLam1->MinTime(), 2000);
    EXPECT_TRUE(window->FelLam1->OpenPribor());
    EXPECT_FALSE(window->FelLam1->Pauze());
  }
  // The folder added to an empty list is kept with the list.
  window.reset();
  env.write("root/c/Fel/Qen/QenPathFile.txt", "");
  Restart();
  window.reset();
  EXPECT_EQ(env.read("root/c/Fel/Qen/QenPathFile.txt"), "c:\\Fel\\Lam\\CfgQen\r\n");
}

TEST_F(Window, EveryPollCycleReachesTheEngineAndItsOutputsTheLine) {
  // The shortest poll period, two seconds, and a line without modules.
  EXPECT_EQ(window->SetStrData("SetCstSum 15 2"), "2");
  Restart();
  std::filesystem::remove(Saved("QenTekRepD.bin"));
  ASSERT_TRUE(AwaitCode(1));
  EXPECT_FALSE(window->FelLam1->NewData());  // the window took the cycle's values
  Drain();
  EXPECT_TRUE(std::filesystem::exists(Saved("QenTekRepD.bin")));

  // The engine's output flags go to the line as system text.
  Engine().SendFINAL(1);
  Drain();
  std::lock_guard<std::recursive_mutex> lock(window->FelLam1->Lock);
  const std::vector<std::string>& received = window->FelLam1->PriemFromClient.Lines();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.back(), "FINAL=1");
}

TEST_F(Window, EngineCodesBecomeFormMessages) {
  const struct {
    int code;
    Messages posted;
  } cases[] = {
      {1, {{151, 0}}},  {2, {{154, 0}}},   {3, {{154, 1}}},   {4, {{155, 0}}}, {5, {{155, 1}}},
      {6, {{152, 0}}},  {7, {{153, 0}}},   {22, {{159, 22}}}, {23, {{159, 23}}},
      {0, {}},          {8, {}},           {21, {}},          {151, {}},       {-1, {}},
  };
  MessageRecorder recorder(window.get(), true);
  for (const auto& c : cases) {
    recorder.seen.clear();
    window->PostRefreshCode(c.code);
    Drain();
    EXPECT_EQ(recorder.seen, c.posted) << c.code;
  }
}

TEST_F(Window, EngineEventsArePostedBeforeTheAutomationHookHearsThem) {
  MessageRecorder recorder(window.get(), true);
  window->OnAutoRefresh.TakeOver([&](int code) {
    // The window's own message is already waiting when the clients hear the code.
    QCoreApplication::sendPostedEvents(window.get(), TQenRefreshEvent::WM_QEN_REFRESH);
    EXPECT_EQ(recorder.seen.back(), Message(167, code));
    heard.push_back(code);
  });
  for (const int code : {1, 7, 23, 8}) Engine().OnRefreshData(&Engine(), code);
  EXPECT_EQ(heard, std::vector<int>({1, 7, 23, 8}));

  // The leading instrument switched by the module line reaches the window only.
  recorder.seen.clear();
  Engine().OnCnstChange(&Engine(), 22);
  Drain();
  EXPECT_EQ(recorder.seen, Messages({{176, 22}}));
  EXPECT_EQ(heard.size(), 4u);

  // A logging setter fires 7 synchronously, through a text command too.
  heard.clear();
  EXPECT_EQ(window->SetStrData("SetCstSum 15 2"), "2");
  EXPECT_EQ(heard, std::vector<int>({7}));
  window->OnAutoRefresh.Clear();
}

TEST_F(Window, EveryCycleRefreshesTheWindowAndSavesTheOpenRecords) {
  window->OnAutoRefresh.TakeOver([&](int code) { heard.push_back(code); });
  std::filesystem::remove(Saved("QenTekRepD.bin"));
  Engine().SetStrOutData("TT=1\r\n");
  Drain();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), 1);
  EXPECT_TRUE(std::filesystem::exists(Saved("QenTekRepD.bin")));
  window->OnAutoRefresh.Clear();
}

TEST_F(Window, SamplerPanelFollowsThePulse) {
  const QColor lime(0, 255, 0), green(0, 128, 0);
  EXPECT_EQ(station::PanelColor(window->Oper->PanelProba), green);
  const struct {
    int param;
    QColor after;
  } cases[] = {{1, lime}, {2, lime}, {-1, lime}, {0, green}, {5, green}, {1, lime}};
  for (const auto& c : cases) {
    Post(154, c.param);
    Drain();
    EXPECT_EQ(station::PanelColor(window->Oper->PanelProba), c.after) << c.param;
  }
}

TEST_F(Window, ShiftPlansAndLeadingInstrumentsShowTheEnginesValues) {
  Engine().SetCstPrb(0, 12345.6);
  Engine().SetCstPrb(1, 700);
  Post(155, 0);
  Drain();
  EXPECT_EQ(window->ConstBuilt().SledSmenEdit->text(), "12346");
  EXPECT_EQ(window->ConstBuilt().TekSmenEdit->text(), "700");

  const struct {
    int code;
    int dns, vsk;  // system items 22 and 23 before the message
    int dnsShown, vskShown;
    const char *dnsPanel, *vskPanel;
  } cases[] = {
      {22, 1, 1, 1, 0, "B", "A"}, {23, 1, 1, 1, 1, "B", "B"}, {22, 0, 0, 0, 1, "A", "B"},
      {21, 1, 0, 0, 1, "A", "B"}, {23, 1, 0, 0, 0, "A", "A"},
  };
  for (const auto& c : cases) {
    Engine().SetCstSum(22, c.dns);
    Engine().SetCstSum(23, c.vsk);
    Post(176, c.code);
    Drain();
    EXPECT_EQ(window->ConstBuilt().PlotnomerUpDown->value(), c.dnsShown) << c.code;
    EXPECT_EQ(window->ConstBuilt().ViskozimetrUpDown->value(), c.vskShown) << c.code;
    EXPECT_EQ(window->ConstBuilt().PlotnomerPanel->text(), c.dnsPanel) << c.code;
    EXPECT_EQ(window->ConstBuilt().ViskozimetrPanel->text(), c.vskPanel) << c.code;
  }
}

TEST_F(Window, TooFewCalibrationPointsAreSaidOncePerEvent) {
  const struct {
    int param;
    const char* text;
  } cases[] = {{22, "Мало точек в диапазоне!"}, {23, "Мало точек в поддиапазоне!"}, {24, nullptr}, {0, nullptr}};
  for (const auto& c : cases) {
    qDeleteAll(Boxes());
    Post(159, c.param);
    Drain();
    const QList<QMessageBox*> boxes = Boxes();
    if (c.text == nullptr) {
      EXPECT_TRUE(boxes.empty()) << c.param;
      continue;
    }
    ASSERT_EQ(boxes.size(), 1) << c.param;
    EXPECT_EQ(boxes[0]->text(), c.text);
    EXPECT_EQ(boxes[0]->windowTitle(), "Модуль СИКН");
  }
  qDeleteAll(Boxes());
  // Through the engine: each fit short of points says so once.
  Engine().OnRefreshData(&Engine(), 22);
  Engine().OnRefreshData(&Engine(), 22);
  Drain();
  EXPECT_EQ(Boxes().size(), 2);
}

TEST_F(Window, MessageMemoFollowsItsListWhileShowing) {
  ShowMessagesPage(0);
  // Code 6 refreshes the memo at once, and again from its posted message.
  Engine().AddAlarmLine("first alarm");
  window->PostRefreshCode(6);
  EXPECT_TRUE(window->SoobBuilt().MemoSoob->toPlainText().contains("first alarm"));
  Engine().AddAlarmLine("second alarm");
  Drain();
  EXPECT_TRUE(window->SoobBuilt().MemoSoob->toPlainText().contains("second alarm"));

  // A new alarm while the change log shows leaves the change log there.
  ShowMessagesPage(1);
  Engine().AddIzmenLine("a change");
  Engine().AddAlarmLine("third alarm");
  window->PostRefreshCode(6);
  Drain();
  EXPECT_TRUE(window->SoobBuilt().MemoSoob->toPlainText().contains("a change"));
  EXPECT_FALSE(window->SoobBuilt().MemoSoob->toPlainText().contains("alarm"));

  // On another page neither the immediate nor the posted refresh changes it.
  window->PageControl1->setCurrentWidget(window->TabSheet1);
  Engine().AddIzmenLine("unseen change");
  window->PostRefreshCode(7);
  Drain();
  EXPECT_FALSE(window->SoobBuilt().MemoSoob->toPlainText().contains("unseen change"));
}

TEST_F(Window, MessagesShowFromTheStartWithTheNewestInSight) {
  // More lines than the memo holds at any size.
  for (int i = 1; i <= 70; ++i) Engine().AddAlarmLine("alarm " + std::to_string(i));
  const auto newestInSight = [](QPlainTextEdit& memo) {
    QApplication::processEvents();
    const QRect last = memo.cursorRect(QTextCursor(memo.document()->lastBlock()));
    return memo.verticalScrollBar()->maximum() > 0 && memo.viewport()->rect().contains(last);
  };
  // The operator comes to the page by its tabs, the first time since the
  // start: every line is there, the newest in sight.
  for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    Restart();  // the engine keeps its alarm list across the restart
    window->resize(size);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ClickTab(window->PageControl1, window->TabSheet2);
    ClickTab(window->RPPageControl2, window->SoobSheet);
    ASSERT_NE(window->Soob, nullptr);
    QPlainTextEdit& memo = *window->Soob->MemoSoob;
    EXPECT_TRUE(memo.toPlainText().contains("alarm 1  "));
    EXPECT_TRUE(memo.toPlainText().contains("alarm 70  "));
    EXPECT_TRUE(newestInSight(memo));
    SaveShot(window.get(), QString("messages-first-shown-%1x%2.png").arg(size.width()).arg(size.height()));
  }
  QPlainTextEdit& memo = *window->Soob->MemoSoob;

  // Each new alarm rewrites the memo, the newest in sight again.
  memo.verticalScrollBar()->setValue(0);
  Engine().NotifyAlarmLine("alarm 71");
  Drain();
  EXPECT_TRUE(memo.toPlainText().contains("alarm 71  "));
  EXPECT_TRUE(newestInSight(memo));
  // So does the change log, chosen.
  for (int i = 1; i <= 60; ++i) Engine().AddIzmenLine("change " + std::to_string(i));
  window->Soob->ComboSoob->setCurrentIndex(1);
  EXPECT_TRUE(memo.toPlainText().contains("change 60  "));
  EXPECT_TRUE(newestInSight(memo));

  // What came while another page showed is there when the operator comes back.
  window->Soob->ComboSoob->setCurrentIndex(0);
  ClickTab(window->RPPageControl2, window->TrendSheet);
  Engine().NotifyAlarmLine("alarm 72");
  Drain();
  EXPECT_FALSE(memo.toPlainText().contains("alarm 72"));
  ClickTab(window->RPPageControl2, window->SoobSheet);
  EXPECT_TRUE(memo.toPlainText().contains("alarm 72  "));
  EXPECT_TRUE(newestInSight(memo));
}

// The line empties its reception list after each cycle; "Обмен" shown for
// the first time shows the last cycle's, as it would had it been there from the start.
TEST_F(Window, TheExchangeShownTheFirstTimeShowsTheLastCycle) {
  testsupport::ModuleEmulator com1;
  com1.Attach(2, testsupport::AnalogModule::Make("Rp8a"));
  ::setenv("QEN_COM1", com1.Device().c_str(), 1);
  env.write("root/c/Fel/Lam/CfgQen/tpCom.cfg", "1 4800\r\n");
  env.write("root/c/Fel/Lam/CfgQen/tpRp8a.cfg", "Rp8a 1 1 23 2 2500 62.5 62.5 62.5\r\n");
  EXPECT_EQ(window->SetStrData("SetCstSum 15 2"), "2");
  Restart();
  // What the line received in each cycle, as its event after the cycle finds it.
  TFelLam& lam = *window->FelLam1;
  QString received;
  const auto toWindow = lam.OnRefreshData;
  lam.OnRefreshData = [&](QObject* sender, int32_t v) {
    if (v == 0) {
      std::lock_guard<std::recursive_mutex> lock(lam.Lock);
      received = QString::fromStdString(lam.PriemFromLam.Text()).trimmed().replace("\r\n", "\n");
    }
    toWindow(sender, v);
  };
  window->resize(1366, 768);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, static_cast<int>(testsupport::kWait.count())));

  ClickTab(window->PageControl1, window->TabSheet2);
  ClickTab(window->RPPageControl2, window->ObmenSheet);
  ASSERT_NE(window->Obmen, nullptr);
  EXPECT_EQ(window->Obmen->mPriemFromLam->toPlainText().toStdString(),
            ("Прием от модулей ЛАМ\n" + received).toStdString());
  EXPECT_TRUE(window->Obmen->mSendToClient->toPlainText().startsWith("Передача клиенту\n"));
  QApplication::processEvents();  // the page made is laid out
  SaveShot(window.get(), "exchange-first-shown-1366x768.png");
}

TEST_F(Window, ClosesOnlyOnceAPasswordIsAcceptedAndSavesOnDestruction) {
  window->show();
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->Closing);

  EXPECT_EQ(window->SetStrData("SetCstSum 15 2"), "2");
  window->PrlOk = true;
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(window->Closing);
  std::filesystem::remove(Saved("QenConst.bin"));
  window.reset();
  EXPECT_TRUE(std::filesystem::exists(Saved("QenConst.bin")));
  EXPECT_EQ(prbr32::PriborOpen, 0);  // the line stopped
  window = std::make_unique<TFQen>();
  EXPECT_EQ(window->GetStrData("GetCstSum 15"), "2");
}

// The line pauses 600 ms before it closes each open link; the window's event
// loop runs on meanwhile.
TEST_F(Window, StaysResponsiveWhileTheLineCloses) {
  testsupport::ModuleEmulator com1;
  ::setenv("QEN_COM1", com1.Device().c_str(), 1);
  env.write("root/c/Fel/Lam/CfgQen/tpCom.cfg", "1 4800\r\n");
  Restart();
  ASSERT_TRUE(tp9171::Links[1] && tp9171::Links[1]->IsComOpen());
  window->show();
  bool served = false;
  QTimer::singleShot(50, window.get(), [&] { served = true; });
  window.reset();
  EXPECT_TRUE(served);
  EXPECT_EQ(tp9171::LinkCount, 0);
}

TEST_F(Window, QuitRequestOfTheSessionEndsTheLoopWithoutTheCloseQuery) {
  platform::ShutdownSignals shutdown;
  window->show();
  QTimer::singleShot(0, [] { QCoreApplication::quit(); });
  // Were the quit refused, this would end the loop with 1.
  QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->Closing);
}

TEST_F(Window, Screenshot) {
  window->resize(800, 560);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  SaveShot(window.get(), "station-window.png");
  // The alarm list on "Данные для контроля", once the pages first shown
  // there are made and laid out.
  ShowMessagesPage(0);
  window->ShowMessages();
  QApplication::processEvents();
  SaveShot(window.get(), "station-window-messages.png");
}

}  // namespace
