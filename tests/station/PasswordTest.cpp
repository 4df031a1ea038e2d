// The password panel and the rights it gives, typed as an operator types.
#include <sys/stat.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "controls/NewGrids.h"
#include "engine/ParolHash.h"
#include "station/ParolCheck.h"
#include "station/pages/ConstPage.h"
#include "station/pages/DopPage.h"
#include "station/pages/ObmenPage.h"
#include "station/pages/PasswordPanel.h"
#include "tests/station/WindowFixture.h"

namespace {

class PasswordTest : public PagesFixture {
 protected:
  PasswordTest() {
    env.write("root/c/Fel/Qen/QenMaster.cfg", "12345\r\n");
    ::chmod(env.path("root/c/Fel/Qen/QenMaster.cfg").c_str(), 0600);
    Restart();
    HoldLine();
    Engine().SetChangeParol(3, "owner3");
  }

  station::PasswordPanel& Panel() { return *window->PrlPanel; }

  // The rights once every search has come back.
  void Settle() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ParolCheck->Busy(); }, 30000));
    QCoreApplication::processEvents();
  }

  // Where the panel opens in the window as large as it is.
  QRect Middle() const {
    const int w = window->width(), h = window->height();
    return {w / 2 - qRound(w * 4.0 / 21), h / 2 - qRound(h * 52.0 / 375), qRound(w * 8.0 / 21), qRound(h * 104.0 / 375)};
  }

  // The current password typed anew with a code.
  void TypeParol(int code, const std::string& text) {
    Panel().KodParolUpDown->setValue(code);
    Panel().TekPrlEdit->clear();
    QTest::keyClicks(Panel().TekPrlEdit, QString::fromStdString(text));
    Settle();
  }
};

TEST_F(PasswordTest, EachKeystrokeChecksThePasswordForTheCode) {
  const struct {
    const char* name;
    bool cabinet;
    int state8;
    int code;
    const char* typed;
    bool ok;
    int level;
    bool verdict;
  } cases[] = {
      {"master password, any code", false, 0, 1, "12345", true, 0, true},
      {"master password, code 9", false, 0, 9, "12345", true, 0, true},
      {"owner's password, own code", false, 0, 3, "owner3", true, 3, true},
      {"owner's password, another code", false, 0, 4, "owner3", false, 3, false},
      {"a password half typed", false, 0, 3, "owner", false, -1, false},
      {"wrong password", false, 0, 3, "nobody", false, -1, false},
      {"cabinet key: any text", true, 1, 5, "zzz", true, 1, false},
      {"cabinet key: an empty text", true, 1, 5, "", true, 1, false},
      {"cabinet, master password", true, 0, 5, "12345", true, 0, true},
      {"cabinet without its key, owner", true, 0, 3, "owner3", true, 3, true},
      {"cabinet without its key, wrong", true, 0, 3, "nobody", false, -1, false},
      {"cabinet key, an owner's password of another code", true, 1, 4, "owner3", true, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine().D.CstSum.Item[21] = c.cabinet ? 1 : 0;
    Engine().D.Mgn.KontQen.State[8] = c.state8;
    TypeParol(c.code, std::string(c.typed) + "x");  // a text before, so that the one typed is a change
    TypeParol(c.code, c.typed);
    EXPECT_EQ(window->PrlOk, c.ok);
    EXPECT_EQ(window->PrlLevel, c.level);
    EXPECT_EQ(Engine().D.KodParol, c.level);
    EXPECT_EQ(Panel().NovPrlEdit->isEnabled(), c.verdict);
    EXPECT_EQ(Panel().PodtvPrlLabel->isEnabled(), c.verdict);
    EXPECT_EQ(Panel().TekPrlEdit->palette().color(QPalette::Text), c.verdict ? window->EditColor : QColor(Qt::black));
    // The pages follow: the constants grids and the sensor boxes at levels below 3.
    const bool constants = c.ok && c.level < 3;
    EXPECT_EQ(window->ConstBuilt().CfgGrid->Options() != 0, constants);
    EXPECT_EQ(window->ConstBuilt().cbDatchTempTpr->isEnabled(), constants);
  }
  // What is typed is never shown.
  EXPECT_EQ(Panel().TekPrlEdit->echoMode(), QLineEdit::Password);
}

TEST_F(PasswordTest, APasswordChangesForTheCodeAndTheRightsGo) {
  TypeParol(2, "12345");
  ASSERT_TRUE(window->PrlOk);
  QTest::keyClicks(Panel().NovPrlEdit, "new22");
  QTest::keyClicks(Panel().PodtvPrlEdit, "new2");
  EXPECT_FALSE(Panel().VvodPrlButton->isEnabled());
  QTest::keyClicks(Panel().PodtvPrlEdit, "2");
  EXPECT_TRUE(Panel().VvodPrlButton->isEnabled());
  QTest::keyClicks(Panel().PodtvPrlEdit, "X");  // "new22X": differs again
  EXPECT_FALSE(Panel().VvodPrlButton->isEnabled());
  QTest::keyClick(Panel().PodtvPrlEdit, Qt::Key_Backspace);
  QTest::mouseClick(Panel().VvodPrlButton, Qt::LeftButton);
  Settle();
  EXPECT_EQ(Engine().GetCheckParol("new22"), 2);
  for (QLineEdit* edit : {Panel().TekPrlEdit, Panel().NovPrlEdit, Panel().PodtvPrlEdit}) EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_FALSE(window->PrlOk);
  EXPECT_EQ(window->PrlLevel, -1);
  TypeParol(2, "new22");
  EXPECT_TRUE(window->PrlOk);
  EXPECT_EQ(window->PrlLevel, 2);
  // Neither the change log nor the alarm list holds a password.
  for (const auto* list : {&Engine().ListIzmen(), &Engine().ListAlarm()})
    for (const std::string& line : list->Lines()) EXPECT_EQ(line.find("new22"), std::string::npos) << line;

  // Under control from the instrument cabinet no password changes.
  Engine().D.CstSum.Item[21] = 1;
  TypeParol(2, "new22");
  QTest::keyClicks(Panel().NovPrlEdit, "other");
  QTest::keyClicks(Panel().PodtvPrlEdit, "other");
  QTest::mouseClick(Panel().VvodPrlButton, Qt::LeftButton);
  Settle();
  EXPECT_EQ(Engine().GetCheckParol("other"), -1);
  EXPECT_EQ(Engine().GetCheckParol("new22"), 2);
}

// How every control of the pages looks to the operator: enabled, taking
// input, the colour of its text (and of a grid's selection).
using Look = std::tuple<const QWidget*, std::string, bool, bool, QRgb, QRgb>;

std::vector<Look> LooksOf(const QWidget* pages) {
  std::vector<Look> looks;
  for (const QWidget* w : pages->findChildren<QWidget*>()) {
    bool input = false;
    QRgb selection = 0;
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
      input = !edit->isReadOnly();
    else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(w))
      input = !memo->isReadOnly();
    else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
      input = !spin->isReadOnly();
    else if (const auto* grid = qobject_cast<const TNewStrGrid*>(w)) {
      input = grid->Options() != 0;
      selection = grid->SelectColor().rgb();
    } else if (!qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QListWidget*>(w))
      continue;
    looks.emplace_back(w, w->metaObject()->className(), w->isEnabled(), input, w->palette().color(QPalette::Text).rgb(),
                       selection);
  }
  return looks;
}

// Before any password is typed the pages show the rights as an emptied
// password leaves them, from the first time the operator comes to each.
TEST_F(PasswordTest, EveryPageStartsWithTheRightsWithdrawn) {
  ShowWindow();
  ClickTab(window->PageControl1, window->TabSheet3);
  station::ConstPage& page = *window->Const;
  // Typing goes nowhere but into the next shift's plan; "Темп." takes no tick.
  for (QLineEdit* edit :
       {page.NomerQenEdit, page.ZavNomerTprEdit, page.DiamTprEdit, page.QmaxTprEdit, page.TekSmenEdit}) {
    const QString shown = edit->text();
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClicks(edit, "7");
    EXPECT_EQ(edit->text(), shown);
  }
  page.SledSmenEdit->clear();
  QTest::keyClicks(page.SledSmenEdit, "7");
  EXPECT_EQ(page.SledSmenEdit->text(), "7");
  QTest::mouseClick(page.cbDatchTempTpr, Qt::LeftButton, {}, QPoint(6, page.cbDatchTempTpr->height() / 2));
  EXPECT_FALSE(page.cbDatchTempTpr->isChecked());
  for (const QWidget* control : std::initializer_list<const QWidget*>{page.TprKoefButton, page.cbDatchTempTpr,
                                                                       page.cbDatchDavlTpr, page.SaveAllButton})
    EXPECT_FALSE(control->isEnabled());

  // Every other page, as the operator first comes to it.
  ClickTab(window->PageControl1, window->TabSheet2);
  ClickTab(window->RPPageControl1, window->NakopSheet);
  for (QWidget* sheet :
       {window->TrendSheet, window->SoobSheet, window->ObmenSheet, window->DopSheet, window->ZvukSheet})
    ClickTab(window->RPPageControl2, sheet);
  const std::vector<Look> start = LooksOf(window->PageControl1);
  // A password typed changes them; emptied, they look as at the start.
  TypeParol(1, "12345");
  ASSERT_TRUE(window->PrlOk);
  EXPECT_NE(LooksOf(window->PageControl1), start);
  TypeParol(1, "");
  ASSERT_FALSE(window->PrlOk);
  EXPECT_EQ(LooksOf(window->PageControl1), start);
}

// A password of a level above what some controls need leaves them as the
// checks before it set them: withdrawn, as the rights start. A page first
// shown after such a check looks as a page made at once and taken through
// the same checks.
TEST_F(PasswordTest, APageFirstShownAfterAPasswordLooksAsOneMadeAtOnce) {
  const auto looksAfterPassword = [this](bool madeAtOnce) {
    Restart();
    HoldLine();
    Engine().SetChangeParol(3, "owner3");
    ShowWindow();
    if (madeAtOnce) {
      window->ConstBuilt();
      window->ObmenBuilt();
      window->DopBuilt();
    }
    TypeParol(3, "owner3");  // level 3: the station number and the line data stay as they are
    EXPECT_TRUE(window->PrlOk);
    ClickTab(window->PageControl1, window->TabSheet3);
    ClickTab(window->PageControl1, window->TabSheet2);
    ClickTab(window->RPPageControl2, window->ObmenSheet);
    ClickTab(window->RPPageControl2, window->DopSheet);
    std::vector<std::tuple<std::string, bool, bool, QRgb, QRgb>> looks;
    for (const QWidget* page : std::initializer_list<const QWidget*>{window->Const, window->Obmen, window->Dop})
      for (const auto& [w, kind, enabled, input, text, selection] : LooksOf(page))
        looks.emplace_back(kind, enabled, input, text, selection);
    EXPECT_TRUE(window->Const->NomerQenEdit->isReadOnly()) << madeAtOnce;
    EXPECT_TRUE(window->Const->ZavNomerTprEdit->isReadOnly()) << madeAtOnce;
    return looks;
  };
  const auto atOnce = looksAfterPassword(true);
  EXPECT_EQ(looksAfterPassword(false), atOnce);
}

TEST_F(PasswordTest, TheWindowClosesOnceAPasswordIsAccepted) {
  ShowWindow();
  TypeParol(1, "nobody");
  EXPECT_FALSE(window->close());
  TypeParol(1, "12345");
  EXPECT_TRUE(window->close());
}

TEST_F(PasswordTest, ThePanelOpensInTheMiddleClosesBesideItsButtonAndDrags) {
  ShowWindow();
  QApplication::processEvents();
  const QRect button(window->ParolButton->mapTo(window.get(), QPoint(0, 0)), window->ParolButton->size());
  const int side = button.height();
  EXPECT_EQ(Panel().geometry(), QRect(button.left() - 2 - side, button.top(), side, side));

  QTest::mouseClick(window->ParolButton, Qt::LeftButton);
  const QRect middle = Middle();
  EXPECT_TRUE(Panel().PrlOpen);
  EXPECT_EQ(Panel().geometry(), middle);
  SaveShot(window.get(), "password-panel-1366x768.png");

  // Dragged by its title, and by its face: moved by the mouse's travel.
  QTest::mousePress(Panel().PrlLabel5, Qt::LeftButton, {}, QPoint(10, 5));
  QTest::mouseRelease(Panel().PrlLabel5, Qt::LeftButton, {}, QPoint(60, 45));
  EXPECT_EQ(Panel().geometry(), middle.translated(50, 40));
  QTest::mousePress(&Panel(), Qt::LeftButton, {}, QPoint(3, 3));
  QTest::mouseRelease(&Panel(), Qt::LeftButton, {}, QPoint(-17, 13));
  EXPECT_EQ(Panel().geometry(), middle.translated(30, 50));

  // Closing empties the password and withdraws the rights.
  TypeParol(1, "12345");
  ASSERT_TRUE(window->PrlOk);
  QTest::mouseClick(window->ParolButton, Qt::LeftButton);
  Settle();
  EXPECT_FALSE(Panel().PrlOpen);
  EXPECT_TRUE(Panel().TekPrlEdit->text().isEmpty());
  EXPECT_FALSE(window->PrlOk);
  EXPECT_EQ(Panel().geometry(), QRect(button.left() - 2 - side, button.top(), side, side));

  // After the window is resized one click opens the panel, in the new middle.
  QTest::mouseClick(window->ParolButton, Qt::LeftButton);
  window->resize(1200, 700);
  QApplication::processEvents();
  QTest::mouseClick(window->ParolButton, Qt::LeftButton);
  EXPECT_TRUE(Panel().PrlOpen);
  EXPECT_EQ(Panel().geometry().center(), QRect(0, 0, 1200, 700).center());

  // "Скрыть" hides the panel and "Показать" brings it back.
  QTest::mouseClick(window->HiddenButton, Qt::LeftButton);
  EXPECT_FALSE(Panel().isVisible());
  EXPECT_EQ(window->HiddenButton->text(), "Показать");
  QTest::mouseClick(window->HiddenButton, Qt::LeftButton);
  EXPECT_TRUE(Panel().isVisible());
  EXPECT_EQ(window->HiddenButton->text(), "Скрыть");
}

TEST_F(PasswordTest, ResizingKeepsThePasswordAndTheRightsUntilThePanelIsClosed) {
  const QSize large{1366, 768};
  const struct {
    const char* name;
    bool hidden;  // the panel hidden by "Скрыть" before the resizing
    std::vector<QSize> sizes;
  } cases[] = {
      {"smaller and back", false, {{1300, 768}, large}},
      {"a border dragged", false, {{1360, 760}, {1340, 740}, {1310, 720}, {1290, 700}}},
      {"hidden, smaller and back", true, {{1300, 768}, large}},
      {"maximised and restored", false, {}},
  };
  ShowWindow(large);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window->resize(large);
    QApplication::processEvents();
    QTest::mouseClick(window->ParolButton, Qt::LeftButton);
    ASSERT_TRUE(Panel().PrlOpen);
    TypeParol(1, "12345");
    ASSERT_TRUE(window->PrlOk);
    if (c.hidden) QTest::mouseClick(window->HiddenButton, Qt::LeftButton);
    if (c.sizes.empty()) {
      window->showMaximized();
      QApplication::processEvents();
      window->showNormal();
    }
    for (const QSize& size : c.sizes) {
      window->resize(size);
      QApplication::processEvents();
    }
    QApplication::processEvents();  // what the resizes deferred
    Settle();
    // Only the open mark goes.
    EXPECT_FALSE(Panel().PrlOpen);
    EXPECT_EQ(Panel().TekPrlEdit->text(), "12345");
    EXPECT_TRUE(window->PrlOk);
    EXPECT_EQ(window->PrlLevel, 0);
    EXPECT_EQ(window->ConstBuilt().CfgGrid->Options() != 0, true);
    EXPECT_FALSE(window->ConstBuilt().TekSmenEdit->isReadOnly());
    EXPECT_EQ(Panel().isVisible(), !c.hidden);
    if (c.hidden) QTest::mouseClick(window->HiddenButton, Qt::LeftButton);
    // One click opens it in the middle again with the password kept; the next closes it and the rights go.
    QTest::mouseClick(window->ParolButton, Qt::LeftButton);
    EXPECT_TRUE(Panel().PrlOpen);
    EXPECT_EQ(Panel().geometry(), Middle());
    EXPECT_EQ(Panel().TekPrlEdit->text(), "12345");
    EXPECT_TRUE(window->PrlOk);
    QTest::mouseClick(window->ParolButton, Qt::LeftButton);
    Settle();
    EXPECT_FALSE(window->PrlOk);
    EXPECT_TRUE(Panel().TekPrlEdit->text().isEmpty());
  }
}

TEST_F(PasswordTest, TheOpenPanelFollowsTheWindowAndStaysWithinIt) {
  ShowWindow({1366, 768});
  QTest::mouseClick(window->ParolButton, Qt::LeftButton);
  const QRect opened = Panel().geometry();
  ASSERT_EQ(opened, Middle());
  // Dragged by its title, then the window resized: it keeps its share of the window.
  QTest::mousePress(Panel().PrlLabel5, Qt::LeftButton, {}, QPoint(10, 5));
  QTest::mouseRelease(Panel().PrlLabel5, Qt::LeftButton, {}, QPoint(110, 45));
  const QRect dragged = opened.translated(100, 40);
  ASSERT_EQ(Panel().geometry(), dragged);
  for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    window->resize(size);
    QApplication::processEvents();
    const QRect panel = Panel().geometry();
    EXPECT_TRUE(window->rect().contains(panel)) << panel.x() << "," << panel.y() << " " << panel.width() << "x"
                                                 << panel.height();
    // What the operator types into and clicks shows whole.
    for (const QWidget* control : std::initializer_list<const QWidget*>{
             Panel().VvodPrlButton, Panel().KodParolUpDown, Panel().TekPrlEdit, Panel().PodtvPrlEdit})
      EXPECT_TRUE(window->rect().contains(QRect(control->mapTo(window.get(), QPoint(0, 0)), control->size())));
    // In proportion, where its edits leave room for that.
    if (size.width() > 1366) {
      EXPECT_NEAR(panel.left(), dragged.left() * size.width() / 1366.0, 1);
      EXPECT_NEAR(panel.width(), dragged.width() * size.width() / 1366.0, 1);
      EXPECT_NEAR(panel.top(), dragged.top() * size.height() / 768.0, 1);
    }
  }
  // Back at the size it was put at, it stands where it was put.
  window->resize(1366, 768);
  QApplication::processEvents();
  EXPECT_EQ(Panel().geometry(), dragged);
  // Closed, it stays beside its button whatever the size.
  QTest::mouseClick(window->ParolButton, Qt::LeftButton);
  ASSERT_TRUE(Panel().PrlOpen);
  QTest::mouseClick(window->ParolButton, Qt::LeftButton);
  ASSERT_TRUE(Panel().Folded());
  window->resize(800, 600);
  QApplication::processEvents();
  QApplication::processEvents();
  const QRect button(window->ParolButton->mapTo(window.get(), QPoint(0, 0)), window->ParolButton->size());
  EXPECT_EQ(Panel().geometry(), QRect(button.left() - 2 - button.height(), button.top(), button.height(), button.height()));
  // Opened in the small window, grown to what its edits need there, it
  // takes its share of the window made large again.
  QTest::mouseClick(window->ParolButton, Qt::LeftButton);
  window->resize(1366, 768);
  QApplication::processEvents();
  const QRect panel = Panel().geometry(), share = Middle();
  for (const auto& [got, wanted] : {std::pair(panel.left(), share.left()), std::pair(panel.top(), share.top()),
                                    std::pair(panel.width(), share.width()), std::pair(panel.height(), share.height())})
    EXPECT_NEAR(got, wanted, 1);
}

// Time this thread has run, in milliseconds.
double ThreadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

TEST_F(PasswordTest, ScreenshotOnTheLargeScreen) {
  ShowWindow({1920, 1080});
  QTest::mouseClick(window->ParolButton, Qt::LeftButton);
  TypeParol(1, "12345");
  SaveShot(window.get(), "password-panel-1920x1080.png");
}

TEST_F(PasswordTest, TypingTwentyKeysASecondNeverStallsTheWindow) {
  ShowWindow();
  QTest::mouseClick(window->ParolButton, Qt::LeftButton);
  Panel().KodParolUpDown->setValue(3);
  // What one search of a text no slot holds takes here: the stall a search
  // on the window's thread would cause.
  QElapsedTimer searching;
  QTest::keyClicks(Panel().TekPrlEdit, "zzzzz");
  searching.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ParolCheck->Busy(); }, 30000));
  const qint64 searchMs = searching.elapsed();
  Panel().TekPrlEdit->clear();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ParolCheck->Busy(); }, 30000));
  const int searchedBefore = window->ParolCheck->Searches();
  // The window painted and settled before the watch begins.
  window->repaint();
  QTest::qWait(100);
  const QString typed = "owner3owner3owner3ab";  // 20 characters
  // A beat every 5 ms: between two beats the window's thread was busy with
  // what came in between. Its own run time there is the stall; the time on
  // the clock adds what a loaded machine gave to others.
  QElapsedTimer clock;
  clock.start();
  qint64 last = -1, worstGap = 0;
  double lastRun = 0, worstRun = 0;
  int next = 0;  // keys typed
  QTimer beat;
  beat.setInterval(5);
  QObject::connect(&beat, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    const double run = ThreadMilliseconds();
    if (last >= 0 && next > 0) {
      worstGap = std::max(worstGap, now - last);
      worstRun = std::max(worstRun, run - lastRun);
    }
    last = now;
    lastRun = run;
  });
  QTimer typist;
  typist.setInterval(50);
  QObject::connect(&typist, &QTimer::timeout, [&] {
    if (next < typed.size()) QTest::keyClick(Panel().TekPrlEdit, typed[next++].toLatin1());
  });
  beat.start();
  typist.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return next == typed.size() && !window->ParolCheck->Busy(); }, 30000));
  beat.stop();
  typist.stop();
  QCoreApplication::processEvents();
  // A search on this thread would hold it up for every key it searched. The
  // bounds grow with the search where a loaded machine slows everything.
  EXPECT_LT(worstRun, std::max<double>(50, searchMs / 4.0)) << "a search takes " << searchMs << " ms";
  EXPECT_LT(worstGap, std::max<qint64>(150, searchMs)) << "a search takes " << searchMs << " ms";
  RecordProperty("worst_run_ms", static_cast<int>(worstRun));
  RecordProperty("worst_gap_ms", static_cast<int>(worstGap));
  const int searched = window->ParolCheck->Searches() - searchedBefore;
  RecordProperty("searches", searched);
  // The last text decides; typing fast searched fewer texts than were typed.
  EXPECT_EQ(Panel().TekPrlEdit->text(), typed);
  EXPECT_FALSE(window->PrlOk);
  EXPECT_LE(searched, typed.size());
}

TEST(ParolCheck, OnlyTheNewestTextIsSearchedAndReported) {
  TParolTable table;
  for (int slot = 0; slot < TParolTable::kSlots; ++slot) table.Slot[slot] = qen::CodeParolSlot("slot" + std::to_string(slot));
  station::TParolCheck check;
  std::vector<std::pair<int, int>> heard;
  check.OnChecked = [&](int code, int slot) { heard.emplace_back(code, slot); };
  for (int code = 1; code <= 5; ++code) check.Check(table, code, "slot" + std::to_string(code + 3));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !check.Busy(); }, 30000));
  QCoreApplication::processEvents();
  // The first may have begun at once; the three between it and the last were never searched.
  EXPECT_LE(check.Searches(), 2);
  EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{5, 8}}));
  EXPECT_EQ(station::TParolCheck::FindSlot(table, "slot9"), 9);
  EXPECT_EQ(station::TParolCheck::FindSlot(table, ""), -1);
  EXPECT_EQ(station::TParolCheck::FindSlot(table, "slot10"), -1);
}

}  // namespace
