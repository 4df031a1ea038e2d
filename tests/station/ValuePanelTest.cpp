// The value panel of the operational page on its own, in a small window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>

#include "station/Panels.h"

namespace {

using station::TValuePanel;

// Counts the layout requests a widget receives.
class TLayoutRequests : public QObject {
 public:
  int Count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) ++Count;
    return false;
  }
};

TEST(ValuePanel, ANewValueOfTheSameWidthAsksNoLayoutAndAWiderOneGrowsThePanel) {
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  row->addWidget(new QLabel("Сумм.расход"));
  auto* panel = new TValuePanel("0000000,00");
  row->addWidget(panel);
  row->addStretch(1);
  panel->setText("312,5");
  window.resize(600, 60);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QApplication::processEvents();
  const int narrowWidth = panel->width();

  TLayoutRequests requests;
  window.installEventFilter(&requests);
  for (const char* value : {"313,7", "1024,0", "0,0", "9999999,99"}) {
    panel->setText(value);
    QApplication::processEvents();
    EXPECT_EQ(panel->text(), value);
  }
  EXPECT_EQ(requests.Count, 0);
  EXPECT_EQ(panel->width(), narrowWidth);

  const QString wide = "123456789012345,678";
  panel->setText(wide);
  QApplication::processEvents();
  EXPECT_GT(requests.Count, 0);
  EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(wide));
  EXPECT_GT(panel->width(), narrowWidth);
}

}  // namespace
