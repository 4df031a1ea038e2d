#pragma once
// The trend chart of "Тренды" (RPChart): one parameter of the station or of
// a line across the slots of a report ring, a line for temperature,
// pressure, viscosity, density and flow, an area for volume and mass, on an
// axis fitted to the points or fixed to the station's working range.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "station/pages/ChartAxis.h"
#include "station/pages/OperatorChart.h"

class QAbstractSeries;
class QAreaSeries;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace station {

// The ring a trend is drawn from and what its fixed range depends on.
struct TTrendSource {
  // Slots of the ring; the trend draws all but the last.
  int Slots = 0;
  // None for a slot that was never written: a gap in the trend, without a label.
  std::function<std::optional<double>(int Slot)> Value;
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

  // What is drawn: the slots' values of the series (3 the line, 4 the area;
  // NaN for a slot never written) and their time labels.
  std::vector<double> Values(int Series) const;
  QStringList Labels() const { return labels_; }
  // The value of a slot drawn; none for a gap or a slot not drawn.
  std::optional<double> ValueAt(int Slot) const;
  // The pieces of the active series between gaps, each a line (an area's upper line).
  std::vector<const QLineSeries*> Pieces() const;
  // The time labels under the plot, by the slot they stand at.
  std::vector<std::pair<int, QString>> AxisLabels() const;
  TAxisLimits AxisLimits() const;
  TAxisLimits BottomLimits() const;
  // The first pieces of the line and of the area.
  QLineSeries* Series3 = nullptr;
  QAreaSeries* Series4 = nullptr;
  // The points drawn, in the colour of the series they belong to: yellow
  // on the line, aqua on the area.
  const QScatterSeries* Points() const { return points_; }

 private:
  // Reads the ring's values and labels for the active series.
  void Read(const TTrendSource& Source);
  // The values on the active series, one piece per run of written slots.
  void Draw();
  // Piece k of the line or of the area, made when first needed.
  QLineSeries* LinePiece(std::size_t k);
  QLineSeries* AreaPiece(std::size_t k);
  // A series added to the chart, on its axes, below the points.
  void AddBelowPoints(QAbstractSeries* Series);
  // The time labels spaced so that they do not overlap, under the plot.
  void PlaceTimeLabels();

  std::vector<QLineSeries*> lines_;   // the line's pieces; the first is Series3
  std::vector<QAreaSeries*> areas_;   // the area's pieces; the first is Series4
  std::vector<QLineSeries*> uppers_;  // the areas' upper lines
  QValueAxis* bottom_ = nullptr;
  QValueAxis* left_ = nullptr;
  QScatterSeries* points_ = nullptr;
  int drawn_ = 0;               // the series the values are drawn on: 3, 4 or none
  std::vector<double> values_;  // of the slots drawn, NaN for a gap
  QStringList labels_;
  bool marks_ = false;
  QColor labelColour_;
  std::vector<QGraphicsSimpleTextItem*> timeLabels_;
  std::vector<std::pair<int, QString>> axisLabels_;
  // What the time labels were last placed from: a refresh that changes none
  // of it (the ring's slots close once a period) measures and moves nothing.
  struct TPlacing {
    QStringList Labels;
    QRectF Plot;
    double Min = 0, Max = 0;
    bool Visible = false;
    QFont Font;
    bool operator==(const TPlacing&) const = default;
  };
  std::optional<TPlacing> placed_;
};

}  // namespace station
