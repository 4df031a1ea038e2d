#pragma once
// "Накопленные": one slot of a report ring of the station or of one line,
// chosen by section, page and device.
#include <QWidget>

#include "platform/StringList.h"

class QComboBox;
class QSpinBox;
class TNewStrGrid;
class TQenCalcA;

namespace station {

class RpGridModel;

class RepDataPage : public QWidget {
  Q_OBJECT

 public:
  RepDataPage(const TQenCalcA& Engine, const platform::TStringList& PeriodNames, QWidget* Parent = nullptr);

  // Set-up at window creation and when the number of lines changes: the
  // device list for the lines, on the station.
  void SetUp(int CntLines);
  // The slot's values as the engine holds them now.
  void Refresh();

  TNewStrGrid* RpGrid = nullptr;
  RpGridModel* Model = nullptr;
  QSpinBox* RazdGridUpDown = nullptr;  // section 0..6
  QSpinBox* PageUpDown = nullptr;      // page 0..the section's last
  QComboBox* ComboGridPribor = nullptr;

 private:
  void RazdGridUpDownClick(int Position);
  void PageUpDownClick(int Position);
  void ComboGridPriborChange(int Index);
};

}  // namespace station
