#include "station/pages/TrendChart.h"

#include <QAreaSeries>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>

#include "controls/Colors.h"
#include "platform/DateTime.h"

namespace station {

namespace {

// Seconds of one slot of the minute, two-hour, shift, day and month rings.
constexpr double kSlotSeconds[] = {60, 7200, 28800, 86400, 2592000};

std::vector<double> YOf(const QLineSeries* Series) {
  std::vector<double> values;
  for (const QPointF& point : Series->points()) values.push_back(point.y());
  return values;
}

}  // namespace

std::optional<TAxisLimits> TrendAxis(const std::vector<double>& Values3, const std::vector<double>& Values4,
                                     bool Active3, bool Active4, int Scale, int Param, int Period, int Device,
                                     const TTrendSource& Source) {
  // The first slot, still open, does not widen the axis.
  const TAxisLimits span = ActiveSpan(SpanOf(Values3, 1), Active3, SpanOf(Values4, 1), Active4).value_or(TAxisLimits{});
  if (ScaleFactor(Scale) < 0.5) return Settable(Widen(span, Scale));
  // The station's flows and sums: every line but the control line.
  const double lines = Device == 0 ? Source.CntLines - 1 : 1;
  switch (Param) {
    case 0: return Settable({Source.TMin, Source.TMax});
    case 1: return Settable({Source.PMin, Source.PMax});
    case 2: return Settable({Source.ViscMin, Source.ViscMax});
    case 3:
    case 4: return Settable({Source.RoMin, Source.RoMax});
    case 5:
    case 6: return Settable({0, Source.Qmax * lines});
    default: {
      // What the maximum flow passes in one slot of the ring: one poll
      // period for the current values, the ring's period for the others.
      const double seconds = Period == 0 ? Source.PollPeriod : kSlotSeconds[std::clamp(Period, 1, 5) - 1];
      return Settable({0, Source.Qmax * seconds / 3600 * lines});
    }
  }
}

QString TrendTimeLabel(int Period, double Stamp) {
  static const char* const formats[] = {"nn:ss", "hh:nn", "hh:nn", "dd hh", "dd:mm:yy", "mm:yy"};
  return QString::fromStdString(platform::FormatDateTime(formats[std::clamp(Period, 0, 5)], Stamp));
}

TrendChart::TrendChart() {
  legend()->hide();
  setMargins(QMargins(4, 4, 4, 4));
  Series3 = new QLineSeries;
  Series3->setColor(ToQColor(clRed));
  // The area does not own its line; the chart does.
  upper4_ = new QLineSeries(this);
  Series4 = new QAreaSeries(upper4_);
  Series4->setColor(ToQColor(clGreen));
  Series4->setBorderColor(ToQColor(clGreen));
  addSeries(Series3);
  addSeries(Series4);
  bottom_ = new QValueAxis;
  bottom_->setLabelFormat("%d");
  left_ = new QValueAxis;
  left_->setLabelFormat("%g");
  addAxis(bottom_, Qt::AlignBottom);
  addAxis(left_, Qt::AlignLeft);
  for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(Series3), static_cast<QAbstractSeries*>(Series4)}) {
    series->attachAxis(bottom_);
    series->attachAxis(left_);
  }
  for (QXYSeries* series : {static_cast<QXYSeries*>(Series3), static_cast<QXYSeries*>(upper4_)})
    series->setPointLabelsFormat("@yPoint");
  Series4->setPointLabelsFormat("@yPoint");
  Switch();
}

bool TrendChart::Active3() const { return Param < 7; }

bool TrendChart::Active4() const { return Param >= 7 && Param <= 9; }

void TrendChart::Switch() {
  Series3->setVisible(Active3());
  Series4->setVisible(Active4());
}

QLineSeries* TrendChart::ActiveLine() const { return Active3() ? Series3 : upper4_; }

void TrendChart::Rebuild(const TTrendSource& Source) {
  Series3->clear();
  upper4_->clear();
  labels_.clear();
  const int n = std::max(Source.Slots - 1, 0);
  QList<QPointF> points;
  for (int slot = 0; slot < n; ++slot) {
    points << QPointF(slot, Source.Value(slot));
    labels_ << Source.Label(slot);
  }
  ActiveLine()->replace(points);
}

void TrendChart::Update(const TTrendSource& Source) {
  const int n = std::max(Source.Slots - 1, 0);
  bottom_->setRange(0, n - 1);
  if (ActiveLine()->count() != n) {
    Rebuild(Source);
    return;
  }
  QList<QPointF> points;
  for (int slot = 0; slot < n; ++slot) {
    points << QPointF(slot, Source.Value(slot));
    labels_[slot] = Source.Label(slot);
  }
  ActiveLine()->replace(points);
}

void TrendChart::SetAxis(const TTrendSource& Source) {
  const std::optional<TAxisLimits> limits =
      TrendAxis(YOf(Series3), YOf(upper4_), Active3(), Active4(), Scale, Param, Period, Device, Source);
  if (limits) left_->setRange(limits->Min, limits->Max);
}

void TrendChart::SetMarks(bool On) {
  Series3->setPointLabelsVisible(On);
  Series4->setPointLabelsVisible(On);
}

bool TrendChart::Marks() const { return Series3->pointLabelsVisible(); }

std::vector<double> TrendChart::Values(int Series) const { return YOf(Series == 3 ? Series3 : upper4_); }

TAxisLimits TrendChart::AxisLimits() const { return {left_->min(), left_->max()}; }

TAxisLimits TrendChart::BottomLimits() const { return {bottom_->min(), bottom_->max()}; }

}  // namespace station
