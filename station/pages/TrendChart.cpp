#include "station/pages/TrendChart.h"

#include <QAreaSeries>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

#include "controls/Colors.h"
#include "platform/DateTime.h"

namespace station {

namespace {

// Seconds of one slot of the minute, two-hour, shift, day and month rings.
constexpr double kSlotSeconds[] = {60, 7200, 28800, 86400, 2592000};
// A step between ticks longer than any ring.
constexpr double kUnplacedTickInterval = 1e6;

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
  bottom_ = new QValueAxis;
  left_ = new QValueAxis;
  left_->setLabelFormat("%.6g");
  // The axis keeps the room and the ticks of its labels; the slots' times are drawn there instead.
  labelColour_ = bottom_->labelsColor();
  bottom_->setLabelFormat("%.0f");
  bottom_->setLabelsColor(Qt::transparent);
  bottom_->setTickType(QValueAxis::TicksDynamic);
  bottom_->setTickAnchor(0);
  // Every tick is a label item of the axis: until the time labels are placed
  // (and the step between them is known) the axis has only its ends.
  bottom_->setTickInterval(kUnplacedTickInterval);
  addAxis(bottom_, Qt::AlignBottom);
  addAxis(left_, Qt::AlignLeft);
  points_ = new QScatterSeries;
  points_->setMarkerSize(7);
  points_->setPen(Qt::NoPen);
  addSeries(points_);
  points_->attachAxis(bottom_);
  points_->attachAxis(left_);
  Series3 = LinePiece(0);
  AreaPiece(0);
  Series4 = areas_.front();
  connect(this, &QChart::plotAreaChanged, this, &TrendChart::PlaceTimeLabels);
  connect(bottom_, &QAbstractAxis::visibleChanged, this, &TrendChart::PlaceTimeLabels);
  connect(bottom_, &QAbstractAxis::labelsFontChanged, this, &TrendChart::PlaceTimeLabels);
  Switch();
}

QLineSeries* TrendChart::LinePiece(std::size_t k) {
  while (lines_.size() <= k) {
    auto* line = new QLineSeries;
    line->setColor(ToQColor(clRed));
    line->setPointLabelsFormat("@yPoint");
    line->setPointLabelsVisible(marks_);
    AddBelowPoints(line);
    line->setVisible(Active3());
    lines_.push_back(line);
  }
  return lines_[k];
}

QLineSeries* TrendChart::AreaPiece(std::size_t k) {
  while (areas_.size() <= k) {
    // The area does not own its line; the chart does.
    auto* upper = new QLineSeries(this);
    auto* area = new QAreaSeries(upper);
    area->setColor(ToQColor(clGreen));
    area->setBorderColor(ToQColor(clGreen));
    area->setPointLabelsFormat("@yPoint");
    area->setPointLabelsVisible(marks_);
    AddBelowPoints(area);
    area->setVisible(Active4());
    uppers_.push_back(upper);
    areas_.push_back(area);
  }
  return uppers_[k];
}

void TrendChart::AddBelowPoints(QAbstractSeries* Series) {
  // The chart draws its series in the order they came: the points go last again.
  removeSeries(points_);
  for (QAbstractSeries* each : {Series, static_cast<QAbstractSeries*>(points_)}) {
    addSeries(each);
    each->attachAxis(bottom_);
    each->attachAxis(left_);
  }
}

bool TrendChart::Active3() const { return Param < 7; }

bool TrendChart::Active4() const { return Param >= 7 && Param <= 9; }

void TrendChart::Switch() {
  for (QLineSeries* line : lines_) line->setVisible(Active3());
  for (QAreaSeries* area : areas_) area->setVisible(Active4());
}

void TrendChart::Read(const TTrendSource& Source) {
  const int n = std::max(Source.Slots - 1, 0);
  values_.resize(static_cast<std::size_t>(n));
  labels_.clear();
  for (int slot = 0; slot < n; ++slot) {
    const std::optional<double> value = Source.Value(slot);
    values_[static_cast<std::size_t>(slot)] = value.value_or(std::numeric_limits<double>::quiet_NaN());
    labels_ << (value ? Source.Label(slot) : QString());
  }
  drawn_ = Active3() ? 3 : Active4() ? 4 : 0;
}

void TrendChart::Draw() {
  // Runs of written slots, each drawn as a piece of its own.
  std::size_t piece = 0;
  QList<QPointF> points, all;
  const auto endPiece = [&] {
    if (points.isEmpty()) return;
    (drawn_ == 3 ? LinePiece(piece) : AreaPiece(piece))->replace(points);
    ++piece;
    all << points;
    points.clear();
  };
  if (drawn_ != 0) {
    for (std::size_t slot = 0; slot < values_.size(); ++slot) {
      if (std::isnan(values_[slot]))
        endPiece();
      else
        points << QPointF(static_cast<double>(slot), values_[slot]);
    }
    endPiece();
  }
  // Each point in its series' point colour.
  const QColor colour = ToQColor(drawn_ == 4 ? clAqua : clYellow);
  if (points_->color() != colour) points_->setColor(colour);
  if (points_->points() != all) points_->replace(all);
  // The pieces not needed now, and the series not drawn on, are empty.
  for (std::size_t k = drawn_ == 3 ? piece : 0; k < lines_.size(); ++k) lines_[k]->clear();
  for (std::size_t k = drawn_ == 4 ? piece : 0; k < uppers_.size(); ++k) uppers_[k]->clear();
  PlaceTimeLabels();
}

void TrendChart::Rebuild(const TTrendSource& Source) {
  Read(Source);
  Draw();
}

void TrendChart::Update(const TTrendSource& Source) {
  const int n = std::max(Source.Slots - 1, 0);
  bottom_->setRange(0, n - 1);
  // Rebuilt when the series or the number of points changed, else given the values in place.
  const int active = Active3() ? 3 : Active4() ? 4 : 0;
  if (active != drawn_ || static_cast<int>(values_.size()) != n) {
    Rebuild(Source);
    return;
  }
  Read(Source);
  Draw();
}

void TrendChart::SetAxis(const TTrendSource& Source) {
  const std::optional<TAxisLimits> limits =
      TrendAxis(Values(3), Values(4), Active3(), Active4(), Scale, Param, Period, Device, Source);
  if (limits) left_->setRange(limits->Min, limits->Max);
}

void TrendChart::PlaceTimeLabels() {
  TPlacing placing{labels_, plotArea(), bottom_->min(), bottom_->max(), bottom_->isVisible(), bottom_->labelsFont()};
  if (placed_ == placing) return;
  placed_ = std::move(placing);
  axisLabels_.clear();
  const QRectF plot = placed_->Plot;
  const int n = static_cast<int>(labels_.size());
  std::size_t used = 0;
  if (bottom_->isVisible() && n > 0 && plot.width() > 0) {
    const QFontMetricsF metrics(bottom_->labelsFont());
    double widest = 0;
    for (const QString& label : labels_) widest = std::max(widest, metrics.horizontalAdvance(label));
    // Every step-th slot, as many as stand side by side with a gap between them.
    const double span = std::max(bottom_->max() - bottom_->min(), 1.0);
    const double perSlot = plot.width() / span;
    const int step = std::max(1, static_cast<int>(std::ceil((widest + metrics.height()) / perSlot)));
    bottom_->setTickInterval(step);
    // Each label in the middle under its slot, but within the plot's width:
    // the value axis's labels stand left of it. One that would then come
    // nearer the one before than the gap is left out.
    double lastRight = -std::numeric_limits<double>::infinity();
    for (int slot = 0; slot < n; slot += step) {
      const QString& label = labels_[slot];
      if (label.isEmpty() || slot < bottom_->min() || slot > bottom_->max()) continue;
      const double width = metrics.horizontalAdvance(label);
      const double middle = plot.left() + (slot - bottom_->min()) * perSlot;
      const double left = std::max(plot.left(), std::min(middle - width / 2, plot.right() - width));
      if (left < lastRight + metrics.height()) continue;
      lastRight = left + width;
      if (used == timeLabels_.size()) timeLabels_.push_back(new QGraphicsSimpleTextItem(this));
      QGraphicsSimpleTextItem* item = timeLabels_[used++];
      item->setFont(bottom_->labelsFont());
      item->setBrush(labelColour_);
      item->setText(label);
      item->setPos(left, plot.bottom() + metrics.height() / 4);
      item->show();
      axisLabels_.emplace_back(slot, label);
    }
  }
  for (std::size_t k = used; k < timeLabels_.size(); ++k) timeLabels_[k]->hide();
}

void TrendChart::SetMarks(bool On) {
  marks_ = On;
  for (QLineSeries* line : lines_) line->setPointLabelsVisible(On);
  for (QAreaSeries* area : areas_) area->setPointLabelsVisible(On);
}

bool TrendChart::Marks() const { return marks_; }

std::vector<double> TrendChart::Values(int Series) const {
  return Series == drawn_ ? values_ : std::vector<double>();
}

std::optional<double> TrendChart::ValueAt(int Slot) const {
  if (drawn_ == 0 || Slot < 0 || Slot >= static_cast<int>(values_.size())) return std::nullopt;
  const double value = values_[static_cast<std::size_t>(Slot)];
  if (std::isnan(value)) return std::nullopt;
  return value;
}

std::vector<const QLineSeries*> TrendChart::Pieces() const {
  std::vector<const QLineSeries*> pieces;
  for (const QLineSeries* line : drawn_ == 3 ? lines_ : uppers_)
    if (line->count() > 0) pieces.push_back(line);
  return pieces;
}

std::vector<std::pair<int, QString>> TrendChart::AxisLabels() const { return axisLabels_; }

TAxisLimits TrendChart::AxisLimits() const { return {left_->min(), left_->max()}; }

TAxisLimits TrendChart::BottomLimits() const { return {bottom_->min(), bottom_->max()}; }

}  // namespace station
