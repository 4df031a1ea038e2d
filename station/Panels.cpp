#include "station/Panels.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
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
}

void TValuePanel::setText(const QString& Text) {
  if (Text == text_) return;
  const QSize before = HintFor(textWidth_);
  text_ = Text;
  textWidth_ = fontMetrics().horizontalAdvance(text_);
  if (HintFor(textWidth_) != before) updateGeometry();
  update(contentsRect());
}

int TValuePanel::Indent() const { return fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2; }

QSize TValuePanel::HintFor(int TextWidth) const {
  if (widestWidth_ < 0) widestWidth_ = fontMetrics().horizontalAdvance(widest_) + 4;
  const int frame = 2 * frameWidth();
  return {std::max(TextWidth + Indent(), widestWidth_) + frame, fontMetrics().height() + frame};
}

QSize TValuePanel::sizeHint() const { return HintFor(textWidth_); }

QSize TValuePanel::minimumSizeHint() const { return HintFor(textWidth_); }

void TValuePanel::paintEvent(QPaintEvent* /*Event*/) {
  // The frame and the text with one painter.
  QPainter painter(this);
  drawFrame(&painter);
  const QRect room = contentsRect().adjusted(0, 0, -Indent(), 0);
  style()->drawItemText(&painter, room, Qt::AlignRight | Qt::AlignVCenter, palette(), isEnabled(), text_,
                        foregroundRole());
}

void TValuePanel::changeEvent(QEvent* Event) {
  if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange) {
    widestWidth_ = -1;
    textWidth_ = fontMetrics().horizontalAdvance(text_);
    updateGeometry();
  }
  QFrame::changeEvent(Event);
}

void SetPanelColor(QLabel* panel, const QColor& color) {
  // The caption stays readable: white on dark faces, black on light ones.
  const QColor caption = qGray(color.rgb()) < 128 ? Qt::white : Qt::black;
  QPalette palette = panel->palette();
  // Set every cycle, changed seldom: a change of palette repaints and relays the panel.
  if (panel->testAttribute(Qt::WA_SetPalette) && palette.color(QPalette::Window) == color &&
      palette.color(QPalette::WindowText) == caption)
    return;
  palette.setColor(QPalette::Window, color);
  palette.setColor(QPalette::WindowText, caption);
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
