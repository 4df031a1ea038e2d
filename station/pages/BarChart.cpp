#include "station/pages/BarChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QGraphicsSimpleTextItem>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <optional>

#include "controls/ChartNumbers.h"
#include "controls/Colors.h"
#include "platform/Numbers.h"

namespace station {

namespace {

// Between a bar's top and its mark, in pixels.
constexpr double kMarkGap = 2;

}  // namespace

std::optional<TAxisLimits> BarAxis(const std::vector<double>& Values1, const std::vector<double>& Values2,
                                   bool Active1, bool Active2, int Device, int Scale, const TBarSource& Source) {
  // Nothing drawn: the axis stays as it is.
  const std::optional<TAxisLimits> span = ActiveSpan(SpanOf(Values1), Active1, SpanOf(Values2), Active2);
  if (!span) return std::nullopt;
  if (ScaleFactor(Scale) < 0.5) return Settable(Widen(*span, Scale));
  switch (Device) {
    case 0: return Settable({0, Source.QmaxFirst});
    case 1: return Settable({Source.RoMin, Source.RoMax});
    case 2: return Settable({Source.ViscMin, Source.ViscMax});
    default: return Settable(*span);
  }
}

BarChart::BarChart() {
  legend()->hide();
  setMargins(QMargins(4, 4, 4, 4));
  for (QBarSet*& set : sets_) set = new QBarSet(QString());
  bars_ = new QBarSeries;
  addSeries(bars_);
  labels_ = new QBarCategoryAxis;
  axis_ = new QValueAxis;
  axis_->setLabelFormat("%.6g");
  addAxis(labels_, Qt::AlignBottom);
  addAxis(axis_, Qt::AlignLeft);
  bars_->attachAxis(labels_);
  bars_->attachAxis(axis_);
  // Qt writes a bar's value in its shortest form ("800" for 800.0): the
  // chart writes its marks itself.
  bars_->setLabelsVisible(false);
  markFont_ = axis_->labelsFont();
  connect(this, &QChart::plotAreaChanged, this, &BarChart::PlaceMarks);
  connect(axis_, &QValueAxis::rangeChanged, this, &BarChart::PlaceMarks);
  SetDevice(0);
  Arrange();
}

void BarChart::SetDevice(int Device) {
  device_ = Device;
  // Flow meters in broad bars, the instruments in narrow ones.
  bars_->setBarWidth(device_ == 0 ? 0.6 : 0.4);
  static const TColor colours[3][2] = {{clYellow, clOrange}, {clAqua, clAzure}, {clFuchsia, clPurple}};
  const int d = std::clamp(device_, 0, 2);
  for (int s = 0; s < 2; ++s) sets_[s]->setColor(ToQColor(colours[d][s]));
}

void BarChart::SetActive(int Series, bool Active) {
  active_[Series - 1] = Active;
  Arrange();
}

void BarChart::Arrange() {
  // A set taken out stays the series' child, freed with it.
  for (QBarSet* set : sets_)
    if (bars_->barSets().contains(set)) bars_->take(set);
  for (int s = 0; s < 2; ++s)
    if (active_[s]) bars_->append(sets_[s]);
  PlaceMarks();
}

void BarChart::SetMarks(bool On) {
  marks_ = On;
  PlaceMarks();
}

bool BarChart::Marks() const { return marks_; }

void BarChart::FitMarkFont() {
  markFont_.setPointSizeF(axis_->labelsFont().pointSizeF());
  PlaceMarks();
}

void BarChart::PlaceMarks() {
  drawnMarks_.clear();
  const QRectF plot = plotArea();
  const QList<QBarSet*> shown = bars_->barSets();
  if (marks_ && !plot.isEmpty()) {
    // The active sets stand side by side in the bar width, in their order.
    const double width = bars_->barWidth() / static_cast<double>(std::max<qsizetype>(shown.size(), 1));
    const int decimals = device_ == 0 ? 0 : 1;
    const char separator = platform::SystemDecimalSeparator();
    for (qsizetype s = 0; s < shown.size(); ++s) {
      for (qsizetype bar = 0; bar < shown[s]->count(); ++bar) {
        const double value = shown[s]->at(bar);
        const double middle = static_cast<double>(bar) - bars_->barWidth() / 2 + (static_cast<double>(s) + 0.5) * width;
        const QPointF top = mapToPosition(QPointF(middle, std::max(value, 0.0)), bars_);
        // A bar below the axis's range shows neither itself nor its mark.
        if (top.y() > plot.bottom() + 0.5) continue;
        TMark mark{shown[s] == sets_[0] ? 1 : 2, QString::fromStdString(platform::FormatFixed(value, decimals, separator)),
                   top, {}};
        if (drawnMarks_.size() == markItems_.size()) markItems_.push_back(new QGraphicsSimpleTextItem(this));
        QGraphicsSimpleTextItem* item = markItems_[drawnMarks_.size()];
        if (item->font() != markFont_) item->setFont(markFont_);
        if (item->text() != mark.Text) item->setText(mark.Text);
        const QRectF box = item->boundingRect();
        // Just above the bar, within the chart when the bar passes its top.
        const QPointF at(top.x() - box.width() / 2, std::max(top.y() - box.height() - kMarkGap, 0.0));
        if (item->pos() != at) item->setPos(at);
        item->show();
        mark.Place = QRectF(at, box.size());
        drawnMarks_.push_back(std::move(mark));
      }
    }
  }
  for (std::size_t k = drawnMarks_.size(); k < markItems_.size(); ++k) markItems_[k]->hide();
}

std::vector<BarChart::TMark> BarChart::DrawnMarks() const { return drawnMarks_; }

void BarChart::Rebuild(const TBarSource& Source) {
  for (auto& values : values_) values.clear();
  QStringList labels;
  auto add = [&](const QString& label, double v1, double v2) {
    labels << label;
    values_[0].push_back(v1);
    values_[1].push_back(v2);
  };
  switch (device_) {
    case 0:
      for (int line = 0; line < std::min(Source.CntLines, kBarPairs - 4); ++line)
        add(QString::number(line + 1), Source.BarValues[line].V1, Source.BarValues[line].V2);
      break;
    case 1:
      for (int n = 0; n < 2; ++n) {
        if (!(n == 0 ? Source.DnsA : Source.DnsB)) continue;
        const TBarPair& pair = Source.BarValues[13 + n];
        // A densitometer without a reading draws no bars.
        const bool reading = pair.V1 > 0.01 && pair.V2 > 0.01;
        add(n == 0 ? "Плотномер А" : "Плотномер В", reading ? pair.V1 : 0, reading ? pair.V2 : 0);
      }
      break;
    case 2:
      for (int n = 0; n < 2; ++n) {
        if (!(n == 0 ? Source.VskA : Source.VskB)) continue;
        const TBarPair& pair = Source.BarValues[15 + n];
        add(n == 0 ? "Вискозиметр А" : "Вискозиметр В", pair.V1, pair.V2);
      }
      break;
    default: break;
  }
  for (int s = 0; s < 2; ++s) Fill(sets_[s], values_[s]);
  // Each change of the labels lays the axis out anew: only when they change.
  if (labels_->categories() != labels) {
    labels_->clear();
    labels_->append(labels);
  }
  SetAxis(Source);
  PlaceMarks();
}

void BarChart::Fill(QBarSet* Set, const std::vector<double>& Values) const {
  // The marks show flows whole and the instruments' values to one decimal.
  const int decimals = device_ == 0 ? 0 : 1;
  QList<qreal> shown;
  shown.reserve(static_cast<qsizetype>(Values.size()));
  for (const double v : Values) shown << ChartMarkValue(v, decimals);
  // Each change lays the bars out again: as many bars as before, only the
  // one or two whose marks change take their value; more are all put anew,
  // which lays them out twice.
  if (Set->count() == shown.size()) {
    std::vector<qsizetype> changed;
    for (qsizetype i = 0; i < shown.size() && changed.size() <= 2; ++i)
      if (Set->at(i) != shown[i]) changed.push_back(i);
    if (changed.size() <= 2) {
      for (const qsizetype i : changed) Set->replace(i, shown[i]);
      return;
    }
  }
  Set->remove(0, Set->count());
  Set->append(shown);
}

void BarChart::SetAxis(const TBarSource& Source) {
  const std::optional<TAxisLimits> limits = BarAxis(values_[0], values_[1], active_[0], active_[1], device_, scale_, Source);
  if (limits) axis_->setRange(limits->Min, limits->Max);
}

QStringList BarChart::Labels() const { return labels_->categories(); }

TAxisLimits BarChart::AxisLimits() const { return {axis_->min(), axis_->max()}; }

}  // namespace station
