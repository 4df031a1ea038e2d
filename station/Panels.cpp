#include "station/Panels.h"

#include <QPalette>

namespace station {

QLabel* NewPanel(const QString& caption) {
  auto* panel = new QLabel(caption);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setAlignment(Qt::AlignCenter);
  panel->setAutoFillBackground(true);
  return panel;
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
