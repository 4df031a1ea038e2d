#include "station/Panels.h"

#include <QPalette>
#include <algorithm>
#include <utility>

namespace station {

QLabel* NewPanel(const QString& caption) {
  auto* panel = new QLabel(caption);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setAlignment(Qt::AlignCenter);
  panel->setAutoFillBackground(true);
  return panel;
}

TValuePanel::TValuePanel(QString Widest) : widest_(std::move(Widest)) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QSize TValuePanel::sizeHint() const { return minimumSizeHint(); }

QSize TValuePanel::minimumSizeHint() const {
  QSize hint = QLabel::minimumSizeHint();
  const int width = fontMetrics().horizontalAdvance(widest_) + 2 * (frameWidth() + margin()) + 4;
  hint.setWidth(std::max(hint.width(), width));
  return hint;
}

void SetPanelColor(QLabel* panel, const QColor& color) {
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, color);
  // The caption stays readable: white on dark faces, black on light ones.
  palette.setColor(QPalette::WindowText, qGray(color.rgb()) < 128 ? Qt::white : Qt::black);
  panel->setPalette(palette);
}

QColor PanelColor(const QLabel* panel) { return panel->palette().color(QPalette::Window); }

void SetTextColor(QWidget* control, const QColor& color) {
  QPalette palette = control->palette();
  for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
    palette.setColor(role, color);
  control->setPalette(palette);
}

}  // namespace station
