// A page's two parts side by side or one below the other by its width, and
// a page that scrolls where its place is smaller than it can be.
#include "controls/Reflow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace {

// A part that needs at least Width x Height.
QWidget* Part(int Width, int Height) {
  auto* part = new QWidget;
  part->setMinimumSize(Width, Height);
  return part;
}

TEST(Reflow, TwoPartsStandBesideWhereTheWidthHoldsBothElseBelow) {
  QWidget page;
  QWidget* first = Part(300, 100);
  QWidget* second = Part(200, 50);
  auto* parts = new TBesideOrBelow(first, 1, second, 0, Qt::AlignBottom, Qt::AlignRight);
  parts->setSpacing(10);
  page.setLayout(parts);
  page.show();
  const struct {
    int width;
    bool beside;
  } cases[] = {{600, true}, {510, true}, {509, false}, {320, false}, {800, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    page.resize(c.width, 400);
    QApplication::processEvents();
    if (c.beside) {
      EXPECT_EQ(second->x(), first->geometry().right() + 11);
      EXPECT_EQ(second->geometry().bottom(), first->geometry().bottom());  // aligned at the bottom
    } else {
      EXPECT_GE(second->y(), first->geometry().bottom() + 11);
      EXPECT_EQ(second->geometry().right(), page.width() - 1);  // aligned right
    }
    EXPECT_FALSE(first->geometry().intersects(second->geometry()));
  }
  // Narrower than both side by side, the page may still be as narrow as its wider part.
  EXPECT_EQ(page.minimumSizeHint().width(), 300);
}

TEST(Reflow, APageScrollsWhereItsSheetIsSmallerThanItCanBe) {
  QWidget sheet;
  auto* page = new QWidget;
  page->setMinimumSize(500, 300);
  FillSheet(&sheet, page);
  sheet.show();
  auto* scroller = sheet.findChild<QScrollArea*>();
  ASSERT_NE(scroller, nullptr);
  sheet.resize(800, 600);
  QApplication::processEvents();
  EXPECT_EQ(page->size(), QSize(800, 600));  // it fills the sheet
  EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
  sheet.resize(400, 600);
  QApplication::processEvents();
  EXPECT_EQ(page->width(), 500);  // never narrower than it can be: it scrolls
  EXPECT_TRUE(scroller->horizontalScrollBar()->isVisible());
}

}  // namespace
