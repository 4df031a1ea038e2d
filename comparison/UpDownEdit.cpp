#include "comparison/UpDownEdit.h"

#include <QLineEdit>

TUpDownEdit::TUpDownEdit(int Min, int Max, int Position, QWidget* Parent) : QSpinBox(Parent) {
  setRange(Min, Max);
  setValue(Position);
  setWrapping(true);
  // The text cannot be typed into; the arrows stay usable.
  lineEdit()->setReadOnly(true);
}

void TUpDownEdit::stepBy(int Steps) {
  QSpinBox::stepBy(Steps);
  emit Clicked();
}
