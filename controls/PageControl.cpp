#include "controls/PageControl.h"

#include <QEvent>
#include <QTabBar>

bool TPageControl::event(QEvent* Event) {
  if (Event->type() == QEvent::LayoutRequest) {
    const QSize hint = sizeHint(), minimum = minimumSizeHint(), barHint = tabBar()->sizeHint();
    if (hint == hint_ && minimum == minimum_ && barHint == barHint_) return true;
    hint_ = hint;
    minimum_ = minimum;
    barHint_ = barHint;
  }
  return QTabWidget::event(Event);
}
