#pragma once
// A read-only number with up and down arrows: the operator changes it only
// by the arrows (or the arrow keys), each change reported by Clicked; a value
// set by the program reports nothing.
#include <QSpinBox>

class TUpDownEdit : public QSpinBox {
  Q_OBJECT

 public:
  TUpDownEdit(int Min, int Max, int Position, QWidget* Parent = nullptr);

  void stepBy(int Steps) override;

 signals:
  void Clicked();
};
