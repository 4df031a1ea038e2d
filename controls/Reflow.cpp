#include "controls/Reflow.h"

#include <QScrollArea>
#include <QWidget>
#include <algorithm>

TBesideOrBelow::TBesideOrBelow(QWidget* First, int FirstStretch, QWidget* Second, int SecondStretch,
                               Qt::Alignment SecondBeside, Qt::Alignment SecondBelow)
    : QBoxLayout(LeftToRight), second_(Second), secondBeside_(SecondBeside), secondBelow_(SecondBelow) {
  setContentsMargins(0, 0, 0, 0);
  addWidget(First, FirstStretch);
  addWidget(Second, SecondStretch, SecondBeside);
}

int TBesideOrBelow::BesideWidth() const {
  int width = spacing();
  for (int i = 0; i < count(); ++i) width += itemAt(i)->minimumSize().width();
  return width;
}

QSize TBesideOrBelow::minimumSize() const {
  // The height the parts need as they stand now; the width they need one
  // below the other, so that a narrower place puts them so.
  int width = 0;
  for (int i = 0; i < count(); ++i) width = std::max(width, itemAt(i)->minimumSize().width());
  const QMargins margins = contentsMargins();
  return {width + margins.left() + margins.right(), QBoxLayout::minimumSize().height()};
}

void TBesideOrBelow::setGeometry(const QRect& Rect) {
  const QMargins margins = contentsMargins();
  const bool beside = Rect.width() - margins.left() - margins.right() >= BesideWidth();
  const Direction wanted = beside ? LeftToRight : TopToBottom;
  if (direction() != wanted) {
    setDirection(wanted);
    setAlignment(second_, beside ? secondBeside_ : secondBelow_);
  }
  QBoxLayout::setGeometry(Rect);
}

QScrollArea* NewPageScroller(QWidget* Page) {
  auto* scroller = new QScrollArea;
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidgetResizable(true);
  scroller->setWidget(Page);
  // Neither the page nor the area's viewport draws a background: the tab
  // widget's frame behind them does. Filled, each is a control Qt paints in
  // a pass of its own, and a page switched to was painted twice, in that
  // pass and again with the page area the switch marks for repainting.
  // (Scrolling then repaints the page rather than moving its picture; only
  // a window smaller than the page scrolls.)
  Page->setAutoFillBackground(false);
  scroller->viewport()->setAutoFillBackground(false);
  return scroller;
}

void FillSheet(QWidget* Sheet, QWidget* Page) {
  constexpr int kEdge = 4;
  if (QLayout* page = Page->layout(); page != nullptr) page->setContentsMargins(kEdge, kEdge, kEdge, kEdge);
  auto* sheet = new QVBoxLayout(Sheet);
  sheet->setContentsMargins(0, 0, 0, 0);
  sheet->setSpacing(kEdge);
  sheet->addWidget(NewPageScroller(Page), 1);
}
