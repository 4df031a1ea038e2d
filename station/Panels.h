#pragma once
// Panels of the station window: a caption on a coloured, framed face, as the
// form's panels show states and values; and the text colour of controls.
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>

namespace station {

QLabel* NewPanel(const QString& caption);

// A sunken panel showing a value on its right, as wide as the widest value
// it is made for shows in the font it has at the moment, or wider for a
// wider value. It paints its text itself: a label asks its layout again at
// every new text, and a page of these panels refreshes them all each second,
// while a new value nearly always keeps the panel's size. Assistive
// technology reads its text as a label's.
class TValuePanel : public QFrame {
  Q_OBJECT

 public:
  explicit TValuePanel(QString Widest);
  const QString& text() const { return text_; }
  // Shows `Text`; the layout is asked again only if the size hint changes.
  void setText(const QString& Text);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void changeEvent(QEvent* Event) override;

 private:
  // Room kept right of the text, as a label with a frame keeps it.
  int Indent() const;
  QSize HintFor(int TextWidth) const;

  QString widest_;
  QString text_;
  int textWidth_ = 0;
  // The widest value's width in the font it was measured in; -1 after a
  // change of font or style.
  mutable int widestWidth_ = -1;
};
// The face's colour, with a caption colour that stays readable on it.
void SetPanelColor(QLabel* panel, const QColor& color);
QColor PanelColor(const QLabel* panel);
// The colour of a control's text: its entries, caption and button text.
void SetTextColor(QWidget* control, const QColor& color);

}  // namespace station
