// A tab widget's pages shown with their window lay out once, at the size
// they are shown at: a tab widget places its page area only once visible,
// after its pages were shown, each at a provisional size first.
#include "controls/PageControl.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QResizeEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <vector>

#include "controls/Reflow.h"

namespace {

// Every size a widget is given while shown.
class TSizes : public QWidget {
 public:
  std::vector<QSize> Seen;

 protected:
  void resizeEvent(QResizeEvent* Event) override { Seen.push_back(Event->size()); }
};

TEST(PageControl, APageShownWithItsWindowLaysOutOnceAtItsSize) {
  QWidget window;
  auto* pages = new TPageControl;
  auto* sizes = new TSizes;
  auto* page = new QWidget;
  (new QVBoxLayout(page))->addWidget(sizes);
  auto* sheet = new QWidget;
  FillSheet(sheet, page);
  pages->addTab(sheet, QStringLiteral("Оперативные данные"));
  pages->addTab(new QWidget, QStringLiteral("Константы"));
  (new QVBoxLayout(&window))->addWidget(pages);
  window.resize(1000, 700);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_EQ(sizes->Seen.size(), 1u);
  EXPECT_EQ(sizes->Seen.front(), sizes->size());
  EXPECT_GT(sizes->width(), 900);  // the page area's width, not a provisional one
  EXPECT_GT(sizes->height(), 550);

  // Hidden and shown again at another size, it lays out once more, at that size.
  window.hide();
  window.resize(900, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_EQ(sizes->Seen.size(), 2u);
  EXPECT_EQ(sizes->Seen.back(), sizes->size());
}

}  // namespace
