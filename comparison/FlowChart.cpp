/*
 * Builds and updates the comparison chart from a Qt Charts horizontal bar series with one category
 * and a value axis along the bottom. The constructor wires the series and both axes into the
 * chart. The two bar sets are created lazily by SetBar on the first ShowFlows, so BarCount reads 0
 * until a data block has arrived. Each ShowFlows converts to per cent when asked, sets the title,
 * writes both bars and refits the axis. PaintBars repaints every existing bar whenever one appears
 * or the 3D mode changes, so the brushes follow view3D_.
 */
#include "comparison/FlowChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QLinearGradient>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "controls/ChartNumbers.h"

namespace {

// The bars' colours as the system gives them (TColor $00BBGGRR): 65280 green
// for the control line, 255 red for the working line.
const QColor kBarColors[2] = {QColor(0x00, 0xFF, 0x00), QColor(0xFF, 0x00, 0x00)};
const char* const kBarNames[2] = {"Qконт.", "Qраб."};

const QString kTitleFlow = QStringLiteral("Расход, м3/ч");
const QString kTitlePercent = QStringLiteral("Расход, %");

}  // namespace

TFlowChart::TFlowChart(char DecSep)
    : chart_(new QChart), series_(new QHorizontalBarSeries), axis_(new QValueAxis) {
  // The chart's numbers with the system's separator and no digit grouping.
  chart_->setLocale(ChartNumberLocale(DecSep));
  chart_->setLocalizeNumbers(true);

  chart_->setTitle(kTitleFlow);
  series_->setLabelsVisible(false);
  series_->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
  chart_->addSeries(series_);
  auto* lines = new QBarCategoryAxis;
  // A single blank category puts both bar sets in one row, with no visible label beside it.
  lines->append(QStringLiteral(" "));
  chart_->addAxis(lines, Qt::AlignLeft);
  series_->attachAxis(lines);
  axis_->setLabelFormat(QStringLiteral("%.6g"));
  chart_->addAxis(axis_, Qt::AlignBottom);
  series_->attachAxis(axis_);
  chart_->legend()->setAlignment(Qt::AlignBottom);
  // With no bars yet, this gives the empty chart the range 0 to 1.
  FitAxis();
}

TFlowChart::~TFlowChart() {
  // Once a view's scene holds the chart, the view deletes it. The QPointer reads null if the chart
  // is already gone, so it is not deleted a second time here.
  if (chart_ != nullptr && chart_->scene() == nullptr) delete chart_;
}

void TFlowChart::ShowFlows(double Control, double Working, bool Percent, double Qmax) {
  // When Qmax is at or below 0, flows stay in m³/h and no division by zero runs. For example,
  // Control 250 with Qmax 500 shows 50.
  const bool percent = Percent && Qmax > 0;
  if (percent) {
    Control = Control / Qmax * 100;
    Working = Working / Qmax * 100;
  }
  ShowTitle(percent);
  SetBar(0, Control);
  SetBar(1, Working);
  FitAxis();
}

void TFlowChart::SetBar(int Index, double Value) {
  // Written beside the bar as the flow meters' bar marks are: whole.
  Value = ChartMarkValue(Value, 0);
  // A reference into bars_, so a newly made set is stored in place.
  QBarSet*& bar = bars_[Index];
  if (bar == nullptr) {
    bar = new QBarSet(QString::fromUtf8(kBarNames[Index]));
    bar->setLabelColor(Qt::black);  // written beside the bar, on the chart's face
    bar->append(Value);
    series_->append(bar);
    // A new set needs its colours painted once; later values only replace point 0.
    PaintBars();
    return;
  }
  bar->replace(0, Value);
}

void TFlowChart::ShowTitle(bool Percent) { chart_->setTitle(Percent ? kTitlePercent : kTitleFlow); }

int TFlowChart::BarCount() const { return static_cast<int>(series_->count()); }

double TFlowChart::Bar(int Index) const { return bars_[Index] != nullptr ? bars_[Index]->at(0) : 0; }

QString TFlowChart::Title() const { return chart_->title(); }

void TFlowChart::SetLegendShown(bool Shown) {
  chart_->legend()->setVisible(Shown);
  // The legend and the marks are exclusive: exactly one of them shows.
  series_->setLabelsVisible(!Shown);
}

bool TFlowChart::LegendShown() const { return chart_->legend()->isVisible(); }

bool TFlowChart::MarksShown() const { return series_->isLabelsVisible(); }

void TFlowChart::Set3D(bool On) {
  view3D_ = On;
  chart_->setDropShadowEnabled(On);
  PaintBars();
}

void TFlowChart::PaintBars() {
  for (int i = 0; i < 2; ++i) {
    if (bars_[i] == nullptr) continue;
    const QColor color = kBarColors[i];
    bars_[i]->setBorderColor(color.darker(150));
    if (!view3D_) {
      bars_[i]->setBrush(color);
      continue;
    }
    // Lit from above: light at the top edge, dark at the bottom.
    QLinearGradient relief(0, 0, 0, 1);
    relief.setCoordinateMode(QGradient::ObjectMode);
    relief.setColorAt(0, color.lighter(160));
    relief.setColorAt(0.5, color);
    relief.setColorAt(1, color.darker(180));
    bars_[i]->setBrush(relief);
  }
}

void TFlowChart::FitAxis() {
  double low = 0, high = 0;
  for (const QBarSet* bar : bars_) {
    // Non-finite values are skipped so the axis range stays finite.
    if (bar == nullptr || !std::isfinite(bar->at(0))) continue;
    low = std::min(low, bar->at(0));
    high = std::max(high, bar->at(0));
  }
  // An empty range happens when there are no bars or every bar is 0. For example, bars 0 and 0
  // give 0 to 1, while bars -5 and 20 give -5 to 20 before rounding.
  if (low == high) high = 1;
  axis_->setRange(low, high);
  // Widens the ends to round numbers, so AxisMin and AxisMax may lie beyond the bar values.
  axis_->applyNiceNumbers();
}

double TFlowChart::AxisMin() const { return axis_->min(); }

double TFlowChart::AxisMax() const { return axis_->max(); }
