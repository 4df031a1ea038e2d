#pragma once
// "Мгновенные": every current value of the station, with the manual values
// an authorised operator puts in place of measured ones.
#include <QColor>
#include <QWidget>
#include <functional>

#include "station/Rights.h"

class TNewStrGrid;
class TQenCalcA;

namespace station {

class MgGridModel;

class MgnDataPage : public QWidget {
  Q_OBJECT

 public:
  // Rights: the operator's rights at the moment they are asked for.
  MgnDataPage(TQenCalcA& Engine, std::function<TRights()> Rights, QWidget* Parent = nullptr);

  // Rows and captions for the number of lines.
  void SetUp(int CntLines);
  // The values, the leading instruments and the keys as the engine holds them now.
  void Refresh();
  // Colour of the grid by the operator's rights.
  void ApplyRights(const TRights& Rights, const QColor& EditColor, const QColor& ViewColor);

  TNewStrGrid* MgGrid = nullptr;
  MgGridModel* Model = nullptr;

 signals:
  // A manual value typed in was not taken, and why.
  void Refused(const QString& Why);
  // A manual value typed in was taken.
  void Accepted();

 private:
  void MgGridDblClick(int Col, int Row);
};

}  // namespace station
