#pragma once
// The comparison window's chart: one horizontal bar per line, the control
// line's flow (bar 0, green) and the working line's (bar 1, red), in m³/h or
// in per cent of the working line's maximum flow, each whole, as the station's
// bar marks write flows. The legend names the bars; the bars show their
// values exactly when the legend is hidden. Numbers are written with the
// system's decimal separator.
#include <QChart>
#include <QPointer>
#include <QString>

class QBarSet;
class QHorizontalBarSeries;
class QValueAxis;

class TFlowChart {
 public:
  // The chart belongs to its view once shown in one, else to this object.
  explicit TFlowChart(char DecSep);
  ~TFlowChart();
  TFlowChart(const TFlowChart&) = delete;
  TFlowChart& operator=(const TFlowChart&) = delete;

  QChart* Chart() const { return chart_; }

  // The flows of the last data block. In per cent when Percent is asked for
  // and Qmax is above 0, else in m³/h; the title says which.
  void ShowFlows(double Control, double Working, bool Percent, double Qmax);
  // The title alone: "Расход, %" or "Расход, м3/ч".
  void ShowTitle(bool Percent);

  // Bars drawn so far (none before the first data block) and their values.
  int BarCount() const;
  double Bar(int Index) const;
  QString Title() const;

  // "Метки": the legend shown or hidden; the bars' values show when it is hidden.
  void SetLegendShown(bool Shown);
  bool LegendShown() const;
  bool MarksShown() const;

  // "3D": bars in relief with a shadow, or flat.
  void Set3D(bool On);
  bool Is3D() const { return view3D_; }

  // The value axis runs from 0 (or the smallest negative value) to the
  // largest value, on round numbers; 0 to 1 while every bar is 0.
  double AxisMin() const;
  double AxisMax() const;

 private:
  void SetBar(int Index, double Value);
  void PaintBars();
  void FitAxis();

  QPointer<QChart> chart_;
  QHorizontalBarSeries* series_;
  QValueAxis* axis_;
  QBarSet* bars_[2] = {nullptr, nullptr};
  bool view3D_ = false;
};
