#pragma once
// "Константы": the station's configuration and constants as the engine
// holds them, edited through the engine's setters under the operator's
// rights: the configuration items, the working limits, the instruments'
// coefficients, the line's meter data, coefficient table and calibration
// points, the leading instruments and the sampler's batch plans.
#include <QColor>
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "station/Rights.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TNewStrGrid;
class TQenCalcA;

namespace station {

class EditCellsModel;
class EngineGridModel;

class ConstPage : public QWidget {
  Q_OBJECT

 public:
  ConstPage(TQenCalcA& Engine, std::function<TRights()> Rights, QWidget* Parent = nullptr);

  // Labels and values at window creation: the line panel on line 1, the
  // station number, the shift plans, the sensor boxes as line 1 has them,
  // the first calibration command.
  void SetUp(int CntLines);
  // Each full refresh: the leading instruments as the instantaneous grid
  // read them, the active sampler.
  void Refresh(int LeadDns, int LeadVsk);
  // 22: the leading densitometer, 23: the leading viscometer, as the engine holds them.
  void ShowLeader(int Code);
  // The sampler's batch plans of the next and the current shift.
  void ShowSmenPlans();
  // The mean K-factor of a line.
  void ShowKdTpr(int Line);
  // The line's coefficient table as stored, or the engine's working copy.
  void ShowKoefTpr(bool WorkingCopy);
  // The line's calibration points as stored ("%1.3f").
  void LoadPoints();
  // Colours and editing by the operator's rights.
  void ApplyRights(const TRights& Rights, const QColor& EditColor, const QColor& ViewColor);

  // The line shown, 0-based.
  int SelLine() const { return selLine_; }

  // ---- Controls -------------------------------------------------------------------------------
  QPushButton* SaveAllButton = nullptr;
  QTabWidget* CstPageControl = nullptr;
  TNewStrGrid* CfgGrid = nullptr;
  TNewStrGrid* RabPredGrid = nullptr;
  TNewStrGrid* CstPltGrid = nullptr;
  TNewStrGrid* CstVskGrid = nullptr;
  QSpinBox* NomerLinUpDown = nullptr;
  QLabel* NomerLinPanel = nullptr;
  QLineEdit* ZavNomerTprEdit = nullptr;
  QLineEdit* DiamTprEdit = nullptr;
  QLineEdit* QmaxTprEdit = nullptr;
  QLabel* KdTprPanel = nullptr;
  QSpinBox* VidTprUpDown = nullptr;
  QLabel* VidTprPanel = nullptr;
  QCheckBox* cbDatchTempTpr = nullptr;
  QCheckBox* cbDatchDavlTpr = nullptr;
  QTabWidget* TprPageControl = nullptr;
  TNewStrGrid* KoefTprGrid = nullptr;
  std::array<QLabel*, 4> TprPdPanels{};
  TNewStrGrid* PntTprGrid = nullptr;
  QComboBox* TprKoefCombo = nullptr;
  QPushButton* TprKoefButton = nullptr;
  QLineEdit* NomerQenEdit = nullptr;
  QSpinBox* PlotnomerUpDown = nullptr;
  QLabel* PlotnomerPanel = nullptr;
  QSpinBox* ViskozimetrUpDown = nullptr;
  QLabel* ViskozimetrPanel = nullptr;
  QSpinBox* ProbUpDown = nullptr;
  QLabel* ProbPanel = nullptr;
  QLineEdit* SledSmenEdit = nullptr;
  QLineEdit* TekSmenEdit = nullptr;
  QGroupBox* rgProba = nullptr;
  QLineEdit* PartyEdit = nullptr;

  EngineGridModel* CfgModel = nullptr;
  EditCellsModel* KoefModel = nullptr;
  EditCellsModel* PntModel = nullptr;

  // ---- Calibration commands ----------------------------------------------------------------
  // "Исполнить": the command chosen in TprKoefCombo for the tab shown.
  void TprKoefButtonClick();
  // The fit of the working copy from the line's points (the manual borders
  // first when the split is manual).
  void Recalculate();
  // The table into the working copy and the line's stored table, and its file.
  void StoreTable();
  // The selected point out of the grid; the later ones move up.
  void DeletePoint();
  // The points sorted into the line's table, and its mean K-factor to the modules.
  void StorePoints();

 signals:
  // The number of lines changed: the pages are laid out again.
  void LinesChanged();
  // The samples per batch changed.
  void SamplesChanged(int Samples);
  // What the operator typed was not taken, and why.
  void Refused(const QString& Why);
  // What the operator typed was taken.
  void Accepted();
  // "Счит. данные": the prover's results for the line.
  void SchitData(int Line);

 private:
  QWidget* BuildGrids();
  QWidget* BuildLinePanel();
  QWidget* BuildStationPanel();
  void BuildConstGrids();
  void BuildLineGrids();
  void FillKoefCombo();
  void ShowLineData();
  TRights Rights() const { return rights_(); }
  bool May(TRight Right) const { return Allows(Rights(), Right); }

  // Commit rules of the grids.
  bool CommitCfg(int Row, const QString& Text, QString& Why);
  bool CommitKoef(int Col, int Row, const QString& Text, QString& Why);
  bool CommitPoint(int Col, int Row, const QString& Text, QString& Why);
  // Enter in the single edits.
  void CommitEdit(QLineEdit* Edit);
  void NomerLinUpDownClick(int Position);
  void VidTprUpDownClick(int Position);
  void SensorBoxClick(int Item, bool Checked);
  void LeaderUpDownClick(QSpinBox* UpDown, QLabel* Panel, int Item);
  void SaveAllButtonClick();

  TQenCalcA& engine_;
  std::function<TRights()> rights_;
  int cntLines_ = 0;
  int selLine_ = 0;
};

}  // namespace station
