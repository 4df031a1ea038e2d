#pragma once
// The trend chart of "Тренды" (RPChart): one parameter of the station or of
// a line across the slots of a report ring, a line for temperature,
// pressure, viscosity, density and flow, an area for volume and mass, on an
// axis fitted to the points or fixed to the station's working range.
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "station/pages/ChartAxis.h"
#include "station/pages/OperatorChart.h"

class QAreaSeries;
class QLineSeries;
class QValueAxis;

namespace station {

// The ring a trend is drawn from and what its fixed range depends on.
struct TTrendSource {
  // Slots of the ring; the trend draws all but the last.
  int Slots = 0;
  std::function<double(int Slot)> Value;
  std::function<QString(int Slot)> Label;
  // Station limits 9..16 (density, viscosity, temperature, pressure: maximum, minimum).
  double RoMax = 0, RoMin = 0, ViscMax = 0, ViscMin = 0, TMax = 0, TMin = 0, PMax = 0, PMin = 0;
  double Qmax = 0;        // maximum flow of line 1
  int CntLines = 0;
  double PollPeriod = 0;  // seconds
};

// The left axis of a trend: the active series' points after the first,
// widened by the scale, or at 1:1 the parameter's fixed range; nothing when
// the range is empty (the axis stays as it is).
std::optional<TAxisLimits> TrendAxis(const std::vector<double>& Values3, const std::vector<double>& Values4,
                                     bool Active3, bool Active4, int Scale, int Param, int Period, int Device,
                                     const TTrendSource& Source);

// The time label of a slot's stamp in a ring: "nn:ss" for the current
// values, "hh:nn" for minutes and two-hour periods, "dd hh" for shifts,
// "dd:mm:yy" for days and "mm:yy" for months.
QString TrendTimeLabel(int Period, double Stamp);

class TrendChart : public OperatorChart {
  Q_OBJECT

 public:
  TrendChart();

  // Parameter 0..9 (report channels), period 0..5 (report rings), device
  // (0 the station, n line n), scale 0..4.
  int Param = 0;
  int Period = 0;
  int Device = 0;
  int Scale = 0;

  // Volume and mass (parameters 7..9) as an area, the others as a line.
  void Switch();
  bool Active3() const;
  bool Active4() const;
  // Both series emptied, the active one filled with the ring's points.
  void Rebuild(const TTrendSource& Source);
  // The points given the ring's values in place; rebuilt when their number changed.
  void Update(const TTrendSource& Source);
  void SetAxis(const TTrendSource& Source);

  void SetMarks(bool On) override;
  bool Marks() const override;

  // What is drawn.
  std::vector<double> Values(int Series) const;
  QStringList Labels() const { return labels_; }
  TAxisLimits AxisLimits() const;
  TAxisLimits BottomLimits() const;
  QLineSeries* Series3 = nullptr;
  QAreaSeries* Series4 = nullptr;

 private:
  QLineSeries* ActiveLine() const;

  QLineSeries* upper4_ = nullptr;  // Series4's points
  QValueAxis* bottom_ = nullptr;
  QValueAxis* left_ = nullptr;
  QStringList labels_;
};

}  // namespace station
