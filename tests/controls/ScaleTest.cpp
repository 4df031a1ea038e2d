// The form scaling controls on the offscreen platform: a container with
// controls at fixed bounds, a panel holding a control of its own, controls
// placed by a layout and a compound control.
#include "controls/Scale.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QValueAxis>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// A form of 400 x 300: a label at (10, 10, 100, 20) with a 9 pt font, a
// panel at (200, 100, 160, 80) with a framed label inside at (4, 6, 50, 30)
// and a 14 pixel font, and a tab widget laid out in a holder.
struct Form {
  Form() {
    container.resize(400, 300);
    label = new QLabel("Метка", &container);
    label->setGeometry(10, 10, 100, 20);
    QFont nine = label->font();
    nine.setPointSize(9);
    label->setFont(nine);
    panel = new QFrame(&container);
    panel->setGeometry(200, 100, 160, 80);
    inner = new QLabel("Внутри", panel);
    inner->setGeometry(4, 6, 50, 30);
    inner->setFrameStyle(QFrame::Panel | QFrame::Raised);
    inner->setLineWidth(2);
    inner->setMidLineWidth(1);
    QFont pixels = inner->font();
    pixels.setPixelSize(14);
    inner->setFont(pixels);
    holder = new QWidget(&container);
    holder->setGeometry(10, 200, 180, 90);
    auto* layout = new QVBoxLayout(holder);
    tabs = new QTabWidget;
    tabs->addTab(new QPushButton("Кнопка"), "Страница");
    layout->addWidget(tabs);
    container.show();
  }

  QWidget container;
  QLabel* label;
  QFrame* panel;
  QLabel* inner;
  QWidget* holder;
  QTabWidget* tabs;
};

struct Look {
  QRect geometry;
  double points;
  int pixels;
  int lineWidth;
  bool operator==(const Look&) const = default;
};

void PrintTo(const Look& l, std::ostream* os) {
  *os << "(" << l.geometry.x() << "," << l.geometry.y() << " " << l.geometry.width() << "x" << l.geometry.height()
      << " " << l.points << "pt " << l.pixels << "px line " << l.lineWidth << ")";
}

// Every control of a form that shows, as it stands.
std::vector<Look> LookOf(QWidget& container) {
  QApplication::processEvents();  // layouts settle
  std::vector<Look> looks;
  for (QWidget* w : container.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&container)) continue;
    const auto* frame = qobject_cast<QFrame*>(w);
    looks.push_back({w->geometry(), w->font().pointSizeF(), w->font().pixelSize(), frame ? frame->lineWidth() : -1});
  }
  return looks;
}

TEST(Scale, BoundsFollowEachRatioAndFontsAndFramesTheSmallerOne) {
  const struct {
    QSize size;
    QRect label, panel, inner;
    int labelPoints, innerPixels, lineWidth, midLineWidth;
  } cases[] = {
      // Twice as wide, as high: k = 1, fonts and frames keep their size.
      {{800, 300}, {20, 10, 200, 20}, {400, 100, 320, 80}, {8, 6, 100, 30}, 9, 14, 2, 1},
      // Half: 9 x 0.5 = 4.5 and 1 x 0.5 = 0.5 go to the even neighbour.
      {{200, 150}, {5, 5, 50, 10}, {100, 50, 80, 40}, {2, 3, 25, 15}, 4, 7, 1, 0},
      {{600, 450}, {15, 15, 150, 30}, {300, 150, 240, 120}, {6, 9, 75, 45}, 14, 21, 3, 2},
      // Back at the recorded size: the recorded layout.
      {{400, 300}, {10, 10, 100, 20}, {200, 100, 160, 80}, {4, 6, 50, 30}, 9, 14, 2, 1},
  };
  Form form;
  TScaleAll scale;
  scale.SetFocusControl(&form.container);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
    form.container.resize(c.size);
    EXPECT_EQ(form.label->geometry(), c.label);
    EXPECT_EQ(form.panel->geometry(), c.panel);
    EXPECT_EQ(form.inner->geometry(), c.inner);
    EXPECT_EQ(form.label->font().pointSize(), c.labelPoints);
    EXPECT_EQ(form.inner->font().pixelSize(), c.innerPixels);
    EXPECT_EQ(form.inner->lineWidth(), c.lineWidth);
    EXPECT_EQ(form.inner->midLineWidth(), c.midLineWidth);
  }
}

TEST(Scale, ResizingTwiceEndsAsOneResizeToTheFinalSize) {
  Form twice, once;
  TScaleAll scaleTwice, scaleOnce;
  scaleTwice.SetFocusControl(&twice.container);
  scaleOnce.SetFocusControl(&once.container);
  twice.container.resize(700, 520);
  twice.container.resize(300, 260);
  once.container.resize(300, 260);
  EXPECT_EQ(LookOf(twice.container), LookOf(once.container));
  // And back: as recorded.
  Form fresh;
  twice.container.resize(400, 300);
  EXPECT_EQ(LookOf(twice.container), LookOf(fresh.container));
}

TEST(Scale, LayoutsAndCompoundControlsPlaceTheirOwnControls) {
  Form form, unscaled;
  TScaleAll scale;
  scale.SetFocusControl(&form.container);
  // Larger in both directions, fonts of the same size as the unscaled form's.
  scale.ChangeFont = false;
  form.container.resize(800, 600);
  unscaled.container.resize(800, 600);
  QApplication::processEvents();
  // The holder's bounds scale; inside it the layout and the tab widget
  // place the tabs, the bar and the page as they would unscaled.
  EXPECT_EQ(form.holder->geometry(), QRect(20, 400, 360, 180));
  unscaled.holder->setGeometry(20, 400, 360, 180);
  QApplication::processEvents();
  EXPECT_EQ(form.tabs->geometry(), unscaled.tabs->geometry());
  EXPECT_EQ(form.tabs->tabBar()->geometry(), unscaled.tabs->tabBar()->geometry());
  EXPECT_EQ(form.tabs->widget(0)->geometry(), unscaled.tabs->widget(0)->geometry());
}

TEST(Scale, ScaleRecordsTheChildrenOnlyAndScaleAllTheWholeTree) {
  Form form;
  TScale scale;
  scale.SetFocusControl(&form.container);
  EXPECT_EQ(scale.RecordCount(), 3);
  form.container.resize(800, 600);
  EXPECT_EQ(form.panel->geometry(), QRect(400, 200, 320, 160));
  EXPECT_EQ(form.inner->geometry(), QRect(4, 6, 50, 30));
  EXPECT_EQ(form.inner->lineWidth(), 2);

  TScaleAll all;
  all.SetFocusControl(&form.container);
  EXPECT_GT(all.RecordCount(), 5);
}

TEST(Scale, AttachingDetachingAndEnabling) {
  Form form;
  TScaleAll scale;
  int before = 0, after = 0;
  scale.OnBeforeScale = [&](QObject* sender) {
    EXPECT_EQ(sender, &scale);
    EXPECT_EQ(after, before);
    ++before;
  };
  scale.OnAfterScale = [&](QObject*) { ++after; };
  EXPECT_FALSE(scale.Enabled());
  // Attached while disabled: it scales all the same.
  scale.SetFocusControl(&form.container);
  form.container.resize(800, 600);
  EXPECT_EQ(form.label->geometry(), QRect(20, 20, 200, 40));
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);

  // Enabled: recorded anew at 800 x 600, which is now the base.
  scale.SetEnabled(true);
  form.container.resize(400, 300);
  EXPECT_EQ(form.label->geometry(), QRect(10, 10, 100, 20));
  form.container.resize(800, 600);

  // Disabled: the records are gone and a resize changes nothing.
  scale.SetEnabled(false);
  EXPECT_EQ(scale.RecordCount(), 0);
  form.container.resize(400, 300);
  EXPECT_EQ(form.label->geometry(), QRect(20, 20, 200, 40));

  // Detached: the container's resizes no longer reach it.
  scale.SetEnabled(true);
  scale.SetFocusControl(nullptr);
  EXPECT_EQ(scale.RecordCount(), 0);
  const int events = before;
  form.container.resize(900, 700);
  EXPECT_EQ(before, events);
  EXPECT_EQ(form.label->geometry(), QRect(20, 20, 200, 40));
}

TEST(Scale, ControlsOrContainersThatGoAwayAreForgotten) {
  auto form = std::make_unique<Form>();
  TScaleAll scale;
  scale.SetFocusControl(&form->container);
  delete form->panel;  // with the label inside it
  form->container.resize(800, 600);
  EXPECT_EQ(form->label->geometry(), QRect(20, 20, 200, 40));
  form.reset();
  EXPECT_EQ(scale.FocusControl(), nullptr);
  EXPECT_EQ(scale.RecordCount(), 0);
}

TEST(Scale, AChartsTitleLegendAndAxisFontsScaleWithItsView) {
  QWidget container;
  container.resize(400, 300);
  auto* chart = new QChart;
  auto* axis = new QValueAxis;
  chart->addAxis(axis, Qt::AlignLeft);
  QFont title = chart->titleFont(), labels = axis->labelsFont(), legend = chart->legend()->font();
  title.setPointSize(12);
  labels.setPointSize(7);
  legend.setPixelSize(10);
  chart->setTitleFont(title);
  axis->setLabelsFont(labels);
  chart->legend()->setFont(legend);
  auto* view = new QChartView(chart, &container);
  view->setGeometry(0, 0, 400, 300);
  container.show();
  TScaleAll scale;
  scale.SetFocusControl(&container);
  const struct {
    QSize size;
    int title, labels, legend;
  } cases[] = {{{800, 600}, 24, 14, 20}, {{600, 450}, 18, 10, 15}, {{400, 300}, 12, 7, 10}};
  for (const auto& c : cases) {
    container.resize(c.size);
    EXPECT_EQ(chart->titleFont().pointSize(), c.title) << c.size.width();
    EXPECT_EQ(axis->labelsFont().pointSize(), c.labels) << c.size.width();  // 7 x 1.5 = 10.5, to even
    EXPECT_EQ(chart->legend()->font().pixelSize(), c.legend) << c.size.width();
  }
  // An axis that goes is forgotten.
  chart->removeAxis(axis);
  delete axis;
  container.resize(800, 600);
  EXPECT_EQ(chart->titleFont().pointSize(), 24);
}

TEST(Scale, FontsShrinkNoFurtherThanTheSmallestReadableSize) {
  Form form;
  QFont seven = form.label->font();
  seven.setPointSize(7);
  auto* small = new QLabel("Мелко", &form.container);
  small->setFont(seven);
  small->setGeometry(10, 40, 100, 20);
  TScaleAll scale;
  scale.MinFontSize = 8;
  scale.SetFocusControl(&form.container);
  // 8 points in pixels, rounded up, on the label's screen.
  const int eightPointPixels = static_cast<int>(std::ceil(8 * form.inner->logicalDpiY() / 72.0));
  const struct {
    QSize size;
    int label, small, innerPixels;
  } cases[] = {
      // 9 x 0.5 and 7 x 0.5 would be 4: 8, and 7 as recorded; 14 px x 0.5 would be 7.
      {{200, 150}, 8, 7, std::min(14, eightPointPixels)},
      // Larger: as the ratio gives.
      {{800, 600}, 18, 14, 28},
      {{400, 300}, 9, 7, 14},
  };
  for (const auto& c : cases) {
    form.container.resize(c.size);
    EXPECT_EQ(form.label->font().pointSize(), c.label) << c.size.width();
    EXPECT_EQ(small->font().pointSize(), c.small) << c.size.width();
    EXPECT_EQ(form.inner->font().pixelSize(), c.innerPixels) << c.size.width();
  }
}

TEST(Scale, TheSizeLastScaledForAgainChangesNothing) {
  QWidget container;
  container.resize(400, 300);
  auto* label = new QLabel("Метка", &container);
  label->setGeometry(10, 10, 100, 20);
  const int recorded = label->font().pointSize();
  TScaleAll scale;
  int passes = 0;
  scale.OnBeforeScale = [&](QObject*) { ++passes; };
  scale.SetFocusControl(&container);
  // Shown at the recorded size: the window system's resize comes, no pass.
  container.show();
  QApplication::processEvents();
  EXPECT_EQ(passes, 0);
  // What a control was given since stays until the size changes.
  QFont big = label->font();
  big.setPointSize(20);
  label->setFont(big);
  QResizeEvent same(container.size(), container.size());
  QApplication::sendEvent(&container, &same);
  EXPECT_EQ(passes, 0);
  EXPECT_EQ(label->font().pointSize(), 20);
  container.resize(800, 600);
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(label->geometry(), QRect(20, 20, 200, 40));
  container.resize(400, 300);
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(label->font().pointSize(), recorded);
}

TEST(Scale, AContainerRecordedWithoutExtentIsLeftAlone) {
  QWidget container;
  container.resize(0, 300);
  auto* label = new QLabel("x", &container);
  label->setGeometry(10, 10, 100, 20);
  container.show();
  TScaleAll scale;
  scale.SetFocusControl(&container);
  container.resize(400, 300);
  EXPECT_EQ(label->geometry(), QRect(10, 10, 100, 20));
}

}  // namespace
