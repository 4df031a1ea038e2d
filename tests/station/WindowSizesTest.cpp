// The station window at the sizes of the operators' screens, from 800 x 600
// to 1920 x 1080: on every page every control shows whole, beside the
// others, in a font that reads. A picture of every page at every size goes
// to the build's artifacts.
#include <QAbstractAxis>
#include <QApplication>
#include <QChartView>
#include <QFrame>
#include <QTabWidget>
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "station/pages/ConstPage.h"
#include "station/pages/DopPage.h"
#include "station/pages/MgnDataPage.h"
#include "station/pages/RepDataPage.h"
#include "station/pages/SoobPage.h"
#include "station/pages/SoundPage.h"
#include "station/pages/ObmenPage.h"
#include "station/pages/PasswordPanel.h"
#include "station/pages/TrendPage.h"
#include "tests/station/WindowFixture.h"

// A screen's size as the test's name shows it.
static void PrintTo(const QSize& Size, std::ostream* Out) { *Out << Size.width() << "x" << Size.height(); }

namespace {

// At a screen's size.
class WindowSizes : public PagesFixture, public ::testing::WithParamInterface<QSize> {
 protected:
  // A station of four lines at work, with values as wide as a station's
  // get: volumes of a month, an alarm, a line on manual input.
  void StationAtWork() {
    UseLines(4);
    Cycle("TT=21.37\r\nPT=0.552\r\nTT13=19.5\r\nPT13=0.61\r\n");
    for (int line = 0; line < 4; ++line) {
      Engine().SetMgnDataTpr(line, 8, 412.6 - 10 * line);
      Engine().SetMgnDataTpr(line, 9, (412.6 - 10 * line) * 0.8512);
    }
    for (const int range : {2, 3, 4, 5})
      for (const int slot : {0, 1})
        Engine().D.Ring(range)[slot].Line[0].Value = {21.3,   0.55,   12.4,         851.2,        845.6,
                                                      1603.6, 1364.5, 1203.6 * 744, 1198.1 * 744, 1024.5 * 744};
    Engine().SetMgnDataSum(5, 1603.6);
    Engine().SetMgnDataSum(6, 1364.5);
    Engine().D.FlagAlarmTpr[2].FnuOut = 1;
    Engine().SetKeyBkk(1, 1);
    Engine().SetValueKeyBkk(1, 0.6);
    FullRefresh();
  }

  station::ConstPage& Const() { return window->ConstBuilt(); }
};

TEST_P(WindowSizes, EveryPageShowsEveryControlWhole) {
  StationAtWork();
  TFQen& w = *window;
  // Each view shows pages no other view shows, so that every page is seen:
  // the window's page, the two of "Данные для контроля", the tab of
  // "Обмен", the tabs of "Константы"; and the password panel open.
  const struct {
    const char* name;
    QWidget* page;
    QWidget* upper;
    QWidget* lower;
    int exchangeTab, constTab, lineTab;
    bool password;
  } views[] = {
      {"oper", w.TabSheet1, nullptr, nullptr, 0, 0, 0, false},
      {"rp-trend", w.TabSheet2, w.NakopSheet, w.TrendSheet, 0, 0, 0, false},
      {"mg-messages", w.TabSheet2, w.MgnSheet, w.SoobSheet, 0, 0, 0, false},
      {"rp-exchange", w.TabSheet2, w.NakopSheet, w.ObmenSheet, 0, 0, 0, false},
      {"mg-exchange-settings", w.TabSheet2, w.MgnSheet, w.ObmenSheet, 1, 0, 0, false},
      {"rp-paths", w.TabSheet2, w.NakopSheet, w.DopSheet, 0, 0, 0, false},
      {"mg-sounds", w.TabSheet2, w.MgnSheet, w.ZvukSheet, 0, 0, 0, false},
      {"const-config-coefficients", w.TabSheet3, nullptr, nullptr, 0, 0, 0, false},
      {"const-limits-points", w.TabSheet3, nullptr, nullptr, 0, 1, 1, false},
      {"const-densitometers", w.TabSheet3, nullptr, nullptr, 0, 2, 0, false},
      {"const-viscometers", w.TabSheet3, nullptr, nullptr, 0, 3, 0, false},
      {"password", w.TabSheet1, nullptr, nullptr, 0, 0, 0, true},
  };
  // The window comes from another size, where the grids were laid out.
  const QSize size = GetParam();
  ShowWindow(size.width() > 1200 ? QSize(1024, 768) : QSize(1366, 768));
  w.PageControl1->setCurrentWidget(w.TabSheet3);
  QApplication::processEvents();
  w.PageControl1->setCurrentWidget(w.TabSheet1);
  ShowWindow(size);
  for (const auto& view : views) {
    SCOPED_TRACE(view.name);
    w.PageControl1->setCurrentWidget(view.page);
    if (view.upper != nullptr) w.RPPageControl1->setCurrentWidget(view.upper);
    if (view.lower != nullptr) w.RPPageControl2->setCurrentWidget(view.lower);
    w.ObmenBuilt().Tabs->setCurrentIndex(view.exchangeTab);
    Const().CstPageControl->setCurrentIndex(view.constTab);
    Const().TprPageControl->setCurrentIndex(view.lineTab);
    if (view.password != w.PrlPanel->PrlOpen) w.ParolButtonClick();
    // The pages lay out; the fonts they got make them lay out once more.
    QApplication::processEvents();
    QApplication::processEvents();
    SaveShot(&w, QString("size-%1-%2x%3.png").arg(view.name).arg(size.width()).arg(size.height()));
  }
}

// Fonts and frame widths of every control a page shows, in the page's order,
// and the fonts of its charts' titles and axes (which do not follow the
// widgets' fonts: only the scaling sets them).
std::vector<std::pair<double, int>> Looks(const QWidget* page) {
  std::vector<std::pair<double, int>> all;
  for (const QWidget* control : page->findChildren<QWidget*>()) {
    if (!control->isVisibleTo(page)) continue;  // the combo boxes' lists, made when first opened
    const auto* frame = qobject_cast<const QFrame*>(control);
    all.emplace_back(control->font().pointSizeF(), frame != nullptr ? frame->lineWidth() : -1);
    if (const auto* view = qobject_cast<const QChartView*>(control)) {
      all.emplace_back(view->chart()->titleFont().pointSizeF(), -2);
      for (const QAbstractAxis* axis : view->chart()->axes()) all.emplace_back(axis->labelsFont().pointSizeF(), -2);
    }
  }
  return all;
}

// The pages out of sight at start are made when first shown; one made in a
// window already scaled down looks as it would, had it been made at the
// size the form is laid out for and scaled with the window, and follows the
// window from then on.
TEST_F(PagesFixture, APageMadeLaterIsScaledAsTheWindowIs) {
  for (const QWidget* page : std::initializer_list<const QWidget*>{window->RpPage, window->MgPage, window->Trend, window->Soob,
                                                                    window->Obmen, window->Dop, window->Zvuk, window->Const})
    EXPECT_EQ(page, nullptr);
  const auto showTrend = [this](QSize size) {
    ShowWindow(size);
    window->PageControl1->setCurrentWidget(window->TabSheet2);
    window->RPPageControl2->setCurrentWidget(window->TrendSheet);
    QApplication::processEvents();
  };
  for (const QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    // Made at the form's size, scaled to the size and back (fonts scale to whole points).
    showTrend(TFQen::kDesignSize);
    const auto design = Looks(window->Trend);
    showTrend(size);
    const auto scaled = Looks(window->Trend);
    ASSERT_EQ(scaled.size(), design.size());
    for (std::size_t k = 0; k < design.size(); ++k)
      if (size.width() < TFQen::kDesignSize.width())
        EXPECT_EQ(scaled[k].first, std::min(design[k].first, 8.0)) << k;  // as far as the 8-point floor lets it
      else
        EXPECT_GT(scaled[k].first, design[k].first) << k;
    showTrend(TFQen::kDesignSize);
    const auto back = Looks(window->Trend);
    // Made in the window at the size.
    Restart();
    showTrend(size);
    ASSERT_NE(window->Trend, nullptr);
    EXPECT_EQ(Looks(window->Trend), scaled);
    showTrend(TFQen::kDesignSize);
    EXPECT_EQ(Looks(window->Trend), back);
    Restart();
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowSizes,
                         ::testing::Values(QSize(800, 600), QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)),
                         [](const ::testing::TestParamInfo<QSize>& size) {
                           return std::to_string(size.param.width()) + "x" + std::to_string(size.param.height());
                         });

}  // namespace
