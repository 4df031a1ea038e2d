#pragma once
// Panels of the station window: a caption on a coloured, framed face, as the
// form's panels show states and values; and the text colour of controls.
#include <QColor>
#include <QLabel>
#include <QString>

namespace station {

QLabel* NewPanel(const QString& caption);

// A sunken panel showing a value on its right, as wide as the widest value
// it is made for shows in the font it has at the moment.
class TValuePanel : public QLabel {
 public:
  explicit TValuePanel(QString Widest);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  QString widest_;
};
// The face's colour, with a caption colour that stays readable on it.
void SetPanelColor(QLabel* panel, const QColor& color);
QColor PanelColor(const QLabel* panel);
// The colour of a control's text: its entries, caption and button text.
void SetTextColor(QWidget* control, const QColor& color);

}  // namespace station
