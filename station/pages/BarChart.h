#pragma once
// The bar chart of the operational page (MgChart): the flow meters', the
// densitometers' or the viscometers' two values side by side, on an axis
// fitted to them or fixed to the station's working range.
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "station/pages/ChartAxis.h"
#include "station/pages/OperatorChart.h"

class QBarCategoryAxis;
class QGraphicsSimpleTextItem;
class QBarSeries;
class QBarSet;
class QValueAxis;

namespace station {

// Pairs 0..12 the lines (Qv, Qm), 13 and 14 the densitometers A and B
// (density, density at 20 °C), 15 and 16 the viscometers A and B
// (kinematic, dynamic viscosity).
constexpr int kBarPairs = 17;
struct TBarPair {
  double V1 = 0;
  double V2 = 0;
};

// What the bars and their axis are drawn from.
struct TBarSource {
  int CntLines = 0;
  std::array<TBarPair, kBarPairs> BarValues{};
  // System items 3..6 are 1: the instrument is installed.
  bool DnsA = false, DnsB = false, VskA = false, VskB = false;
  double QmaxFirst = 0;  // maximum flow of line 1
  double RoMax = 0, RoMin = 0, ViscMax = 0, ViscMin = 0;  // station limits 9..12
};

// The left axis for the bars shown: the values' range widened by the scale,
// or at 1:1 the device's fixed range; nothing when no series is active or
// the range is empty (the axis stays as it is).
std::optional<TAxisLimits> BarAxis(const std::vector<double>& Values1, const std::vector<double>& Values2,
                                   bool Active1, bool Active2, int Device, int Scale, const TBarSource& Source);

class BarChart : public OperatorChart {
  Q_OBJECT

 public:
  BarChart();

  // 0 flow meters, 1 densitometers, 2 viscometers: bar widths and formats.
  void SetDevice(int Device);
  int Device() const { return device_; }
  void SetScale(int Scale) { scale_ = Scale; }
  int Scale() const { return scale_; }
  // Series 1 (Qv, density, kinematic viscosity) and 2 are drawn while active.
  void SetActive(int Series, bool Active);
  bool Active(int Series) const { return active_[Series - 1]; }
  // The value marks above the bars: the flow meters' "###0", the
  // instruments' "###0.0", with the system's decimal separator.
  void SetMarks(bool On) override;
  bool Marks() const override;
  // The value marks as high as the left axis's labels.
  void FitMarkFont();
  // The marks drawn, each with the middle of its bar's top.
  struct TMark {
    int Series = 0;  // 1 or 2
    QString Text;
    QPointF BarTop;
    QRectF Place;
  };
  std::vector<TMark> DrawnMarks() const;

  // The bars of the device from the source, then the axis.
  void Rebuild(const TBarSource& Source);
  void SetAxis(const TBarSource& Source);

  // What is drawn: the bars of each series, their labels and the axis.
  const std::vector<double>& Values(int Series) const { return values_[Series - 1]; }
  QStringList Labels() const;
  TAxisLimits AxisLimits() const;
  QBarSet* Series1() const { return sets_[0]; }
  QBarSet* Series2() const { return sets_[1]; }

 private:
  void Arrange();
  void Fill(QBarSet* Set, const std::vector<double>& Values) const;
  // Each active bar's mark above its middle, within the chart.
  void PlaceMarks();

  int device_ = 0;
  int scale_ = 0;
  std::array<bool, 2> active_{true, true};
  std::array<std::vector<double>, 2> values_;
  std::array<QBarSet*, 2> sets_{};
  QBarSeries* bars_ = nullptr;  // the active series side by side
  QBarCategoryAxis* labels_ = nullptr;
  QValueAxis* axis_ = nullptr;
  bool marks_ = true;
  QFont markFont_;
  std::vector<QGraphicsSimpleTextItem*> markItems_;  // the first drawnMarks_ of them show
  std::vector<TMark> drawnMarks_;
};

}  // namespace station
