// The operational page's bar chart on its own, without a window.
#include "station/pages/BarChart.h"

#include <gtest/gtest.h>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QApplication>
#include <QChartView>
#include <QGraphicsTextItem>
#include <QImage>
#include <QTest>
#include <QSignalSpy>
#include <optional>
#include <vector>

#include "controls/Colors.h"
#include "platform/Numbers.h"

namespace {

using station::BarAxis;
using station::BarChart;
using station::TAxisLimits;
using station::TBarSource;

TBarSource Station() {
  TBarSource source;
  source.CntLines = 3;
  source.BarValues[0] = {100.4, 80.6};
  source.BarValues[1] = {250, 200};
  source.BarValues[13] = {850.54, 860.26};
  source.BarValues[14] = {851, 0.01};
  source.BarValues[15] = {12.3, 10.1};
  source.BarValues[16] = {15, 13};
  source.DnsA = source.DnsB = source.VskA = true;
  source.QmaxFirst = 500;
  source.RoMax = 900;
  source.RoMin = 700;
  source.ViscMax = 60;
  source.ViscMin = 2;
  return source;
}

TEST(BarAxis, FitsTheActiveSeriesOrTakesTheFixedRange) {
  const TBarSource source = Station();
  const std::vector<double> one = {100, 250, 0}, two = {80, 200, 0.005};
  const struct {
    const char* name;
    std::vector<double> values1, values2;
    bool active1, active2;
    int device, scale;
    std::optional<TAxisLimits> limits;
  } cases[] = {
      {"1:1 flow: 0 to line 1's maximum", one, two, true, true, 0, 0, TAxisLimits{0, 500}},
      {"1:1 flow whatever the values", {9000}, {1}, true, true, 0, 0, TAxisLimits{0, 500}},
      {"1:1 densitometers: the working density", one, two, true, true, 1, 0, TAxisLimits{700, 900}},
      {"1:1 viscometers: the working viscosity", one, two, true, true, 2, 0, TAxisLimits{2, 60}},
      {"1:10 both series", one, two, true, true, 0, 1, TAxisLimits{72, 275}},
      {"1:100 series 1", one, two, true, false, 0, 2, TAxisLimits{99, 252.5}},
      {"1:1000 series 2", one, two, false, true, 1, 3, TAxisLimits{80 * 0.999, 200 * 1.001}},
      {"1:10000", {1000}, {2000}, true, true, 2, 4, TAxisLimits{1000 * 0.9999, 2000 * 1.0001}},
      {"values at or below 0.01 do not set the minimum", {0.01, 5}, {}, true, false, 0, 1, TAxisLimits{4.5, 5.5}},
      {"no series: the axis stays", one, two, false, false, 0, 1, std::nullopt},
      {"no series at 1:1 either", one, two, false, false, 0, 0, std::nullopt},
      {"nothing above 0.01", {0, 0.01}, {0}, true, true, 0, 1, std::nullopt},
      {"no bars", {}, {}, true, true, 0, 2, std::nullopt},
      {"a single value at 1:10 still spans", {40}, {}, true, false, 0, 1, TAxisLimits{36, 44}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<TAxisLimits> limits =
        BarAxis(c.values1, c.values2, c.active1, c.active2, c.device, c.scale, source);
    ASSERT_EQ(limits.has_value(), c.limits.has_value());
    if (limits) {
      EXPECT_DOUBLE_EQ(limits->Min, c.limits->Min);
      EXPECT_DOUBLE_EQ(limits->Max, c.limits->Max);
    }
  }
  // A fixed range that is empty is not set.
  TBarSource empty = source;
  empty.QmaxFirst = 0;
  EXPECT_FALSE(BarAxis(one, two, true, true, 0, 0, empty));
  empty.RoMax = empty.RoMin = 800;
  EXPECT_FALSE(BarAxis(one, two, true, true, 1, 0, empty));
}

TEST(BarChart, BarsOfEachDeviceWithTheirLabelsAndMarks) {
  BarChart chart;
  const TBarSource source = Station();
  const struct {
    int device;
    QStringList labels;
    std::vector<double> values1, values2;
    QList<qreal> drawn1;  // as the marks show them
  } cases[] = {
      {0, {"1", "2", "3"}, {100.4, 250, 0}, {80.6, 200, 0}, {100, 250, 0}},
      // Densitometer B reads no density at 20 °C: both its bars stand at 0.
      {1, {"Плотномер А", "Плотномер В"}, {850.54, 0}, {860.26, 0}, {850.5, 0}},
      {2, {"Вискозиметр А"}, {12.3}, {10.1}, {12.3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    chart.SetDevice(c.device);
    chart.Rebuild(source);
    EXPECT_EQ(chart.Labels(), c.labels);
    EXPECT_EQ(chart.Values(1), c.values1);
    EXPECT_EQ(chart.Values(2), c.values2);
    QList<qreal> drawn;
    for (int i = 0; i < chart.Series1()->count(); ++i) drawn << chart.Series1()->at(i);
    EXPECT_EQ(drawn, c.drawn1);
  }
  // No more lines than the chart has pairs for.
  TBarSource many = source;
  many.CntLines = 20;
  chart.SetDevice(0);
  chart.Rebuild(many);
  EXPECT_EQ(chart.Labels().size(), 13);
}

// The marks stand above the middles of their bars: flows whole, the
// instruments' values to one decimal, with the system's separator, as the
// value table writes them; the axis writes its numbers with it too.
TEST(BarChart, MarksAreWholeFlowsOrOneDecimalAboveTheirBars) {
  platform::SetSystemDecimalSeparator(',');
  auto* chart = new BarChart;
  QChartView view(chart);
  view.resize(700, 420);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  EXPECT_TRUE(chart->localizeNumbers());
  EXPECT_EQ(chart->locale().decimalPoint(), ",");
  TBarSource source = Station();
  source.BarValues[13] = {800, 850.26};
  const struct {
    int device;
    bool active1, active2;
    QStringList marks;
    TColor colour1, colour2;
  } cases[] = {
      {0, true, true, {"100", "250", "0", "81", "200", "0"}, clYellow, clOrange},
      // The bars at 0 lie below the working range the axis spans at 1:1: no marks.
      {1, true, true, {"800,0", "850,3"}, clAqua, clAzure},
      {1, false, true, {"850,3"}, clAqua, clAzure},
      {2, true, false, {"12,3"}, clFuchsia, clPurple},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    chart->SetDevice(c.device);
    chart->SetActive(1, c.active1);
    chart->SetActive(2, c.active2);
    chart->Rebuild(source);
    QApplication::processEvents();
    const std::vector<BarChart::TMark> marks = chart->DrawnMarks();
    QStringList texts;
    for (const BarChart::TMark& mark : marks) texts << mark.Text;
    EXPECT_EQ(texts, c.marks);
    const QImage shot = view.viewport()->grab().toImage();
    for (const BarChart::TMark& mark : marks) {
      SCOPED_TRACE(mark.Text.toStdString());
      // Just above its bar, and over the bar's middle: the bar's colour below it.
      EXPECT_NEAR(mark.Place.bottom(), mark.BarTop.y() - 2, 1.5);
      EXPECT_NEAR(mark.Place.center().x(), mark.BarTop.x(), 1);
      if (mark.Text.startsWith("0")) continue;  // no bar to see
      const QPoint below = view.mapFromScene(chart->mapToScene(mark.BarTop + QPointF(0, 4)));
      EXPECT_EQ(shot.pixelColor(below), ToQColor(mark.Series == 1 ? c.colour1 : c.colour2));
    }
  }
  // The axis writes its numbers with the separator too (viscometers at 1:1: 2 to 60).
  QStringList axisTexts;
  for (const QGraphicsItem* item : view.scene()->items())
    if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item)) axisTexts << text->toPlainText();
  EXPECT_TRUE(axisTexts.contains("16,5")) << axisTexts.join('|').toStdString();
  // Marks off: none drawn.
  chart->SetMarks(false);
  EXPECT_TRUE(chart->DrawnMarks().empty());
}

// A refresh touches only what changed: the lines' labels stay, and of the
// bars only those whose marks change get their values; another number of
// lines, or another device, lays the bars out anew.
TEST(BarChart, ARefreshChangesOnlyTheBarsThatChanged) {
  BarChart chart;
  TBarSource source = Station();
  chart.Rebuild(source);
  auto* axis = qobject_cast<QBarCategoryAxis*>(chart.axes(Qt::Horizontal).at(0));
  QSignalSpy categories(axis, &QBarCategoryAxis::categoriesChanged);
  QSignalSpy added(chart.Series1(), &QBarSet::valuesAdded), removed(chart.Series1(), &QBarSet::valuesRemoved),
      changed1(chart.Series1(), &QBarSet::valueChanged), changed2(chart.Series2(), &QBarSet::valueChanged);
  source.BarValues[1].V1 = 251.2;  // a mark that changes
  source.BarValues[0].V1 = 100.3;  // one that shows whole as before
  chart.Rebuild(source);
  EXPECT_EQ(categories.count(), 0);
  EXPECT_EQ(added.count() + removed.count(), 0);
  ASSERT_EQ(changed1.count(), 1);
  EXPECT_EQ(changed1.at(0).at(0).toInt(), 1);
  EXPECT_EQ(chart.Series1()->at(1), 251);
  EXPECT_EQ(changed2.count(), 0);
  EXPECT_EQ(chart.Values(1), std::vector<double>({100.3, 251.2, 0}));

  source.CntLines = 4;
  chart.Rebuild(source);
  EXPECT_GT(categories.count(), 0);
  EXPECT_EQ(chart.Labels(), QStringList({"1", "2", "3", "4"}));
  EXPECT_EQ(chart.Series1()->count(), 4);
  chart.SetDevice(1);
  chart.Rebuild(source);
  EXPECT_EQ(chart.Labels(), QStringList({"Плотномер А", "Плотномер В"}));
  EXPECT_EQ(chart.Series1()->count(), 2);
  EXPECT_EQ(chart.Series1()->at(0), 850.5);
}

TEST(BarChart, ASeriesIsDrawnWhileActiveAndTheAxisFollowsTheActiveOnes) {
  BarChart chart;
  const QBarSeries* bars = static_cast<QBarSeries*>(chart.series().at(0));
  EXPECT_EQ(bars->barSets(), QList<QBarSet*>({chart.Series1(), chart.Series2()}));
  chart.SetActive(1, false);
  EXPECT_EQ(bars->barSets(), QList<QBarSet*>({chart.Series2()}));
  chart.SetActive(2, false);
  EXPECT_TRUE(bars->barSets().isEmpty());
  chart.SetActive(2, true);
  chart.SetActive(1, true);
  EXPECT_EQ(bars->barSets(), QList<QBarSet*>({chart.Series1(), chart.Series2()}));
  chart.SetActive(2, false);
  chart.SetScale(1);
  chart.Rebuild(Station());
  EXPECT_DOUBLE_EQ(chart.AxisLimits().Min, 100.4 * 0.9);
  EXPECT_DOUBLE_EQ(chart.AxisLimits().Max, 250 * 1.1);
  // The set left out is freed with the chart.
}

}  // namespace
