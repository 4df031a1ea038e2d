#pragma once
// "Оперативные данные": the operator's overview. The station's values over
// the current and previous two-hour period, shift and day with the instant
// values below them; the state panels of the station's alarms and
// equipment; the bar chart of the flow meters, densitometers or
// viscometers.
#include <QWidget>
#include <array>
#include <vector>

#include "platform/StringList.h"
#include "station/pages/BarChart.h"

class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class TQenCalcA;

namespace station {

class TValuePanel;

// A state panel's alarm kind for the sound list, and whether it is on.
struct TPanelState {
  int Kind = 0;
  bool On = false;
  bool operator==(const TPanelState&) const = default;
};

class OperPage : public QWidget {
  Q_OBJECT

 public:
  explicit OperPage(TQenCalcA& Engine, QWidget* Parent = nullptr);

  // Set-up at window creation and when the number of lines changes: the
  // combo boxes to their first item, the chart's titles, bars and axis.
  void SetUp(int CntLines);
  // First step of each full refresh: the report rows of the value table,
  // the bar values, bars and axis.
  void Refresh();
  // The state panels, in their order, with what each offers the alarm sounds.
  std::vector<TPanelState> ShowStates();
  // Second step: the instant row and the summed flows.
  void ShowInstant();
  // Both bar series drawn.
  void ActivateBars();
  // 1 lights the sampler panel, 0 dims it; other values change nothing.
  void ShowProba(int On);

  // The value table's cell of row 1..7 and column 0..5 (t, P, nu, D, V, Mбр).
  QString ValueText(int Row, int Col) const;

  QLabel* PanelProba = nullptr;
  QLabel* PanelObmen = nullptr;
  TValuePanel* PanelSQv = nullptr;
  TValuePanel* PanelSQm = nullptr;
  QLabel* PanelPojar = nullptr;
  QLabel* PanelGaz40 = nullptr;
  QLabel* PanelGaz20 = nullptr;
  QLabel* PanelSvobGaz = nullptr;
  QLabel* PanelPerepoln = nullptr;
  QLabel* PanelPerepad = nullptr;
  QLabel* PanelTbkk = nullptr;
  QLabel* PanelBkk = nullptr;
  QLabel* PanelBil = nullptr;
  QLabel* PanelBgp = nullptr;
  QLabel* PanelLam = nullptr;
  QLabel* PanelFnuTpr = nullptr;

  QComboBox* ComboPribor = nullptr;
  QComboBox* ComboScale = nullptr;
  QPushButton* D3Button = nullptr;
  QPushButton* MarkButton = nullptr;
  QPushButton* AxisButton = nullptr;
  QPushButton* QvButton = nullptr;
  QPushButton* QmButton = nullptr;
  BarChart* MgChart = nullptr;
  QChartView* ChartView = nullptr;
  // Chart titles by device.
  platform::TStringList BarTitles;

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  QWidget* BuildValueTable();
  QWidget* BuildSums();
  QWidget* BuildStatePanels();
  QWidget* BuildChart();
  void ComboScaleChange(int Index);
  void ComboPriborChange(int Index);
  // The bar values as the last refresh read them, with the configuration
  // and limits the bars and axis depend on.
  TBarSource Source() const;
  void ReadBarValues();
  void ShowTitle();
  void ShowFnuCaption();

  TQenCalcA& engine_;
  int cntLines_ = 0;
  std::array<TBarPair, kBarPairs> barValues_{};
  std::array<std::array<TValuePanel*, 6>, 7> values_{};
};

}  // namespace station
