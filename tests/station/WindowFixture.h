#pragma once
// The station window in the test's own process, on Qt's offscreen platform,
// with its engine in a hermetic folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <memory>
#include <string>

#include "engine/QenCalcA.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "exchange/FelLam.h"
#include "station/UQen.h"
#include "controls/NewGrids.h"
#include "station/pages/MgnDataPage.h"
#include "station/pages/OperPage.h"
#include "station/pages/PasswordPanel.h"
#include "station/pages/RepDataPage.h"
#include "tests/support/LayoutCheck.h"
#include "tests/support/LoadedMachine.h"
#include "tests/support/TestEnv.h"

class WindowFixture : public ::testing::Test {
 protected:
  WindowFixture() {
    platform::SetSystemDecimalSeparator(',');
    window = std::make_unique<TFQen>();
    // The line's worker identifies the modules of the window's line while
    // the window goes on; a test starts from an opened line.
    window->FelLam1->WaitOpened();
  }

  TQenCalcA& Engine() { return *window->QenCalc1; }

  // The window's messages post at most two levels deep (an engine code
  // posts its form message), each level taken by one pass; a packet of
  // named values adds the engine's own cycle event before them.
  static void Drain() {
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::sendPostedEvents();
  }

  void Post(int code, int param) { QCoreApplication::postEvent(window.get(), new TQenRefreshEvent(code, param)); }

  // A new window in place of the one open, as the program started again.
  void Restart() {
    window.reset();
    window = std::make_unique<TFQen>();
    window->FelLam1->WaitOpened();
  }

  static std::string Saved(const char* name) { return platform::MapPath(std::string("c:\\Fel\\Qen\\") + name); }

  // A picture of the window, saved among the build's artifacts, once it is
  // checked for what an operator would find wrong in it: controls cut off
  // or over each other (the password panel floats over the pages by
  // design), a blank page, texts that lost their letters.
  void SaveShot(QWidget* widget, const QString& file) const {
    SCOPED_TRACE(file.toStdString());
    testsupport::TLayoutRules rules;
    rules.Floating = {window->PrlPanel};
    const QStringList faults = testsupport::ShownFaults(widget, rules);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    const QString folder = QStringLiteral(QEN_ARTIFACT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QPixmap shot = widget->grab();
    EXPECT_EQ(shot.size(), widget->size());
    EXPECT_TRUE(shot.save(folder + '/' + file)) << file.toStdString();
  }

  // The operator picks a page: a click on its tab.
  static void ClickTab(QTabWidget* pages, QWidget* sheet) {
    QTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pages->indexOf(sheet)).center());
  }

  // Rights as a check of a password of that slot gives them.
  void Grant(bool ok, int level) {
    window->PrlOk = ok;
    window->PrlLevel = level;
    Engine().D.KodParol = level;
    window->ApplyRights();
  }

  testsupport::TestEnv env;
  std::unique_ptr<TFQen> window;
};

// The window's pages, driven as an operator drives them.
class PagesFixture : public WindowFixture {
 protected:
  PagesFixture() { HoldLine(); }

  // No poll cycle of the (empty) module line changes what a test sets up.
  void HoldLine() { window->FelLam1->ExecSet("CmdPauze 1"); }

  // The window laid out for this number of lines, as after a restart.
  void UseLines(int lines) {
    Engine().SetCstSum(1, lines);
    Restart();
    HoldLine();
  }

  // One cycle of the engine on a packet of named values, and the window's
  // full refresh after it.
  void Cycle(const std::string& packet) {
    Engine().SetStrOutData(packet);
    Drain();
  }

  void FullRefresh() {
    Post(TFQen::kFullRefresh, 0);
    Drain();
  }

  station::OperPage& Oper() { return *window->Oper; }
  TNewStrGrid& MgGrid() { return *window->MgPageBuilt().MgGrid; }
  TNewStrGrid& RpGrid() { return *window->RpPageBuilt().RpGrid; }

  void ShowControlPage(QWidget* sheet) {
    window->PageControl1->setCurrentWidget(window->TabSheet2);
    window->RPPageControl1->setCurrentWidget(sheet);
    QApplication::processEvents();  // the page is laid out
  }

  // The window on the screen at a size of the operators' screens.
  void ShowWindow(const QSize& size = {1366, 768}) {
    window->resize(size);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // Keys as typed: each goes where the focus is, the cell editor once typing opened it.
  static void Type(const QString& text) {
    for (const QChar ch : text)
      QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
  static void Enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

  // A double click as the mouse gives it: a click, then the second press.
  static void DoubleClick(TNewStrGrid& grid, int col, int row) {
    const QPoint at = grid.CellRect(col, row).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at);
  }
};
