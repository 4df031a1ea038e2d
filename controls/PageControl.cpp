/*
 * Layout requests are filtered by the widget's size hint, minimum size hint and its tab bar's
 * hint, and one is passed on only when one of them changed; the page area's geometry is set from
 * the style before the widget first shows.
 */
#include "controls/PageControl.h"

#include <QEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

bool TPageControl::event(QEvent* Event) {
  if (Event->type() == QEvent::LayoutRequest) {
    const QSize hint = sizeHint(), minimum = minimumSizeHint(), barHint = tabBar()->sizeHint();
    // Returning true ends the event here, so QTabWidget neither repaints for it nor passes it up.
    if (hint == hint_ && minimum == minimum_ && barHint == barHint_) return true;
    hint_ = hint;
    minimum_ = minimum;
    barHint_ = barHint;
  }
  return QTabWidget::event(Event);
}

void TPageControl::setVisible(bool Visible) {
  if (Visible && !isVisible()) {
    // Where the tab widget itself puts its page area once shown.
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    if (auto* pages = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
      pages->setGeometry(style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this));
  }
  QTabWidget::setVisible(Visible);
}
