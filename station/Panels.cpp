#include "station/Panels.h"

#include <QAccessible>
#include <QAccessibleWidget>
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

namespace {

// What assistive technology reads of a value panel: a static text named by
// the value shown, as a label is.
class TValuePanelAccessible : public QAccessibleWidget {
 public:
  explicit TValuePanelAccessible(TValuePanel* Panel) : QAccessibleWidget(Panel, QAccessible::StaticText) {}
  QString text(QAccessible::Text Kind) const override {
    // A name given to the panel goes first, as for a label.
    if (Kind == QAccessible::Name && widget()->accessibleName().isEmpty())
      return static_cast<const TValuePanel*>(widget())->text();
    return QAccessibleWidget::text(Kind);
  }
};

QAccessibleInterface* ValuePanelAccessible(const QString& Class, QObject* Object) {
  if (Class != QLatin1String(TValuePanel::staticMetaObject.className())) return nullptr;
  return new TValuePanelAccessible(static_cast<TValuePanel*>(Object));
}

}  // namespace

TValuePanel::TValuePanel(QString Widest) : widest_(std::move(Widest)) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // Installed once, however many panels are made.
  QAccessible::installFactory(ValuePanelAccessible);
}

void TValuePanel::setText(const QString& Text) {
  if (Text == text_) return;
  const QSize before = HintFor(textWidth_);
  text_ = Text;
  textWidth_ = fontMetrics().horizontalAdvance(text_);
  if (HintFor(textWidth_) != before) updateGeometry();
  update(contentsRect());
  // A screen reader that listens hears of the new value, as of a label's;
  // with none listening this costs nothing.
  if (QAccessible::isActive() && accessibleName().isEmpty()) {
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
  }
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
