#pragma once
// "Тренды": one parameter of the station or of a line across the slots of a
// report ring, with the sampler's progress and the quality block's flow
// beside it.
#include <QWidget>

#include "platform/StringList.h"
#include "station/pages/TrendChart.h"

class QChartView;
class QComboBox;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QLabel;
class QProgressBar;
class QPushButton;
class TQenCalcA;

namespace station {

class TrendPage : public QWidget {
  Q_OBJECT

 public:
  // PeriodNames: the names of the report sections, as the window keeps them.
  TrendPage(const TQenCalcA& Engine, const platform::TStringList& PeriodNames, QWidget* Parent = nullptr);

  // Set-up at window creation and when the number of lines changes: the
  // device list on the station, title and foot, the series and the axis.
  void SetUp(int CntLines);
  // Each full refresh: the points and the axis.
  void Refresh();
  // The sampler's progress and the quality block's flows.
  void ShowGauges();
  // The samples of a batch: the sampler gauge's end.
  void SetSamples(int Samples);

  // The value hint of the right mouse button at a point of the chart view:
  // shown while the button is down; false when no point lies there.
  bool ShowHint(const QPoint& At);
  void HideHint();
  bool TrdHint = false;
  QString HintText() const;

  TrendChart* RPChart = nullptr;
  QChartView* ChartView = nullptr;
  QLabel* TrdFoot = nullptr;
  QComboBox* ComboChartParam = nullptr;
  QComboBox* ComboChartRazdel = nullptr;
  QComboBox* ComboChartPribor = nullptr;
  QComboBox* ComboChartScale = nullptr;
  QPushButton* TrdD3Button = nullptr;
  QPushButton* TrdMarkButton = nullptr;
  QPushButton* TrdAxisButton = nullptr;
  QProgressBar* ProbaGauge = nullptr;
  QLabel* PanelPrb = nullptr;
  QProgressBar* RshBkkGauge = nullptr;
  QLabel* RshBkkPanel = nullptr;
  QLabel* Ch2RshBkkPanel = nullptr;
  QLabel* SmRshBkkPanel = nullptr;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QWidget* BuildTools();
  QWidget* BuildGauges();
  TTrendSource Source() const;
  void ShowTitle();
  void ShowFoot();
  void ComboChartParamChange(int Index);
  void ComboChartRazdelChange(int Index);
  void ComboChartPriborChange(int Index);
  void ComboChartScaleChange(int Index);

  const TQenCalcA& engine_;
  const platform::TStringList& periodNames_;
  int cntLines_ = 0;
  QGraphicsRectItem* hintBox_ = nullptr;
  QGraphicsSimpleTextItem* hintText_ = nullptr;
};

}  // namespace station
