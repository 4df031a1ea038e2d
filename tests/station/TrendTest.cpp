// The trend chart alone, and the trend page of the station window.
#include <QAreaSeries>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QSpinBox>
#include <cmath>
#include <optional>
#include <vector>

#include "controls/Colors.h"
#include "platform/DateTime.h"
#include "station/pages/ConstGridModels.h"
#include "station/pages/ConstPage.h"
#include "station/pages/RepDataPage.h"
#include "station/pages/TrendChart.h"
#include "station/pages/TrendPage.h"
#include "tests/station/WindowFixture.h"

namespace {

using station::TAxisLimits;
using station::TrendAxis;
using station::TrendChart;
using station::TTrendSource;

TTrendSource Limits() {
  TTrendSource source;
  source.RoMax = 900;
  source.RoMin = 700;
  source.ViscMax = 60;
  source.ViscMin = 2;
  source.TMax = 50;
  source.TMin = -5;
  source.PMax = 4;
  source.PMin = 0.2;
  source.Qmax = 500;
  source.CntLines = 3;
  source.PollPeriod = 2;
  return source;
}

// A ring of values, labelled by slot.
TTrendSource Ring(std::vector<double> values) {
  TTrendSource source = Limits();
  source.Slots = static_cast<int>(values.size());
  source.Value = [values](int slot) { return values[static_cast<std::size_t>(slot)]; };
  source.Label = [](int slot) { return QString::number(slot); };
  return source;
}

TEST(TrendAxis, FixedRangesAt1To1AndTheFittedOnesAtOtherScales) {
  const std::vector<double> points = {9999, 20, 40, 0.005}, none;
  TTrendSource qmax360 = Limits();
  qmax360.Qmax = 360;
  const struct {
    const char* name;
    int param, period, device, scale;
    TTrendSource source;
    std::optional<TAxisLimits> limits;
  } cases[] = {
      {"temperature", 0, 0, 1, 0, Limits(), TAxisLimits{-5, 50}},
      {"pressure", 1, 0, 1, 0, Limits(), TAxisLimits{0.2, 4}},
      {"viscosity", 2, 0, 1, 0, Limits(), TAxisLimits{2, 60}},
      {"density", 3, 0, 1, 0, Limits(), TAxisLimits{700, 900}},
      {"density at 20 °C", 4, 0, 1, 0, Limits(), TAxisLimits{700, 900}},
      {"a line's volume flow", 5, 0, 1, 0, Limits(), TAxisLimits{0, 500}},
      {"the station's mass flow, three lines", 6, 0, 0, 0, Limits(), TAxisLimits{0, 1000}},
      {"current values' volume: one poll period", 7, 0, 1, 0, Limits(), TAxisLimits{0, 500.0 * 2 / 3600}},
      {"minute ring's volume", 7, 1, 1, 0, Limits(), TAxisLimits{0, 500.0 / 60}},
      {"two-hour ring's mass", 9, 2, 1, 0, Limits(), TAxisLimits{0, 1000}},
      {"shift ring's volume, Qmax 360", 7, 3, 1, 0, qmax360, TAxisLimits{0, 2880}},
      {"day ring's volume at 20 °C of the station", 8, 4, 0, 0, Limits(), TAxisLimits{0, 500.0 * 24 * 2}},
      {"month ring's mass", 9, 5, 2, 0, Limits(), TAxisLimits{0, 500.0 * 720}},
      {"1:10 over the points after the first", 0, 0, 1, 1, Limits(), TAxisLimits{18, 44}},
      {"1:100", 5, 3, 1, 2, Limits(), TAxisLimits{19.8, 40.4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool area = c.param >= 7;
    const auto limits = TrendAxis(area ? none : points, area ? points : none, !area, area, c.scale, c.param, c.period,
                                  c.device, c.source);
    ASSERT_EQ(limits.has_value(), c.limits.has_value());
    EXPECT_DOUBLE_EQ(limits->Min, c.limits->Min);
    EXPECT_DOUBLE_EQ(limits->Max, c.limits->Max);
  }
  // The poll period does not change a ring's volume, and no period divides by 0.
  TTrendSource still = qmax360;
  still.PollPeriod = 0;
  EXPECT_DOUBLE_EQ(TrendAxis(none, points, false, true, 0, 7, 3, 1, still)->Max, 2880);
  EXPECT_FALSE(TrendAxis(none, points, false, true, 0, 7, 0, 1, still));
  // The station with a single line has no range; empty points at 1:10 none either.
  TTrendSource single = Limits();
  single.CntLines = 1;
  EXPECT_FALSE(TrendAxis(points, none, true, false, 0, 5, 0, 0, single));
  EXPECT_FALSE(TrendAxis(none, none, true, false, 1, 0, 0, 1, Limits()));
  EXPECT_FALSE(TrendAxis({5, 0}, none, true, false, 1, 0, 0, 1, Limits()));
}

TEST(TrendChart, DrawsAllButTheLastSlotAsALineOrAnArea) {
  TrendChart chart;
  std::vector<double> minutes(61);
  for (int i = 0; i < 61; ++i) minutes[static_cast<std::size_t>(i)] = 10 + i;
  minutes[0] = 5000;  // the open minute
  const TTrendSource ring = Ring(minutes);
  chart.Period = 1;
  chart.Scale = 1;
  chart.Rebuild(ring);
  chart.Update(ring);
  chart.SetAxis(ring);
  EXPECT_EQ(chart.Values(3).size(), 60u);
  EXPECT_EQ(chart.Values(3)[59], 69);
  EXPECT_EQ(chart.Labels().size(), 60);
  EXPECT_EQ(chart.BottomLimits(), (TAxisLimits{0, 59}));
  // The first slot is drawn but does not widen the axis.
  EXPECT_EQ(chart.Values(3)[0], 5000);
  EXPECT_DOUBLE_EQ(chart.AxisLimits().Min, 11 * 0.9);
  EXPECT_DOUBLE_EQ(chart.AxisLimits().Max, 69 * 1.1);
  EXPECT_TRUE(chart.Series3->isVisible());
  EXPECT_FALSE(chart.Series4->isVisible());

  // Temperature to volume: the area shows, the line hides, and the area is filled anew.
  chart.Param = 7;
  chart.Switch();
  chart.Update(ring);
  EXPECT_FALSE(chart.Series3->isVisible());
  EXPECT_TRUE(chart.Series4->isVisible());
  EXPECT_EQ(chart.Values(4).size(), 60u);
  EXPECT_TRUE(chart.Values(3).empty());

  // Points of the same number are given their new values in place.
  std::vector<double> later = minutes;
  later[5] = 1234;
  chart.Update(Ring(later));
  EXPECT_EQ(chart.Values(4)[5], 1234);
  // A ring of one slot draws nothing.
  chart.Update(Ring({7}));
  EXPECT_TRUE(chart.Values(4).empty());
}

// Every point drawn in its series' point colour: yellow on the (red) line,
// aqua on the (green) area; a gap has no point.
TEST(TrendChart, PointsTakeTheirSeriesPointColour) {
  auto* chart = new TrendChart;
  QChartView view(chart);
  view.resize(700, 400);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  TTrendSource ring = Ring({30, 20, 0, 40, 25, 35, 0});
  const auto base = ring.Value;
  ring.Value = [base](int slot) { return slot == 2 ? std::nullopt : base(slot); };
  chart->Scale = 1;
  for (const int param : {0, 7}) {
    SCOPED_TRACE(param);
    chart->Param = param;
    chart->Switch();
    chart->Update(ring);
    chart->SetAxis(ring);
    QApplication::processEvents();
    const QColor colour = ToQColor(param == 0 ? clYellow : clAqua);
    EXPECT_EQ(chart->Points()->color(), colour);
    ASSERT_EQ(chart->Points()->count(), 5);
    // Seen where the plot's edges do not cut them.
    const QImage shot = view.viewport()->grab().toImage();
    int seen = 0;
    for (const QPointF& point : chart->Points()->points()) {
      const QPointF place = chart->mapToPosition(point, chart->Series3);
      if (!chart->plotArea().adjusted(4, 4, -4, -4).contains(place)) continue;
      ++seen;
      EXPECT_EQ(shot.pixelColor(view.mapFromScene(chart->mapToScene(place))), colour) << point.x();
    }
    EXPECT_GE(seen, 3);
  }
}

TEST(TrendChart, SlotsNeverWrittenAreGapsWithoutLabels) {
  TrendChart chart;
  chart.resize(800, 400);
  // Slots 3, 4 and 8 on never written; slot 9 is the ring's last, not drawn.
  const std::vector<std::optional<double>> ring = {10, 11, 12, std::nullopt, std::nullopt, 15, 16, 17,
                                                   std::nullopt, 19};
  TTrendSource source = Limits();
  source.Slots = static_cast<int>(ring.size());
  source.Value = [ring](int slot) { return ring[static_cast<std::size_t>(slot)]; };
  source.Label = [](int slot) { return QString("t%1").arg(slot); };
  for (const int param : {0, 7}) {
    SCOPED_TRACE(param);
    chart.Param = param;
    chart.Switch();
    chart.Update(source);
    const std::vector<const QLineSeries*> pieces = chart.Pieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->points(), QList<QPointF>({{0, 10}, {1, 11}, {2, 12}}));
    EXPECT_EQ(pieces[1]->points(), QList<QPointF>({{5, 15}, {6, 16}, {7, 17}}));
    EXPECT_EQ(chart.Labels(), QStringList({"t0", "t1", "t2", "", "", "t5", "t6", "t7", ""}));
    EXPECT_FALSE(chart.ValueAt(3));
    EXPECT_EQ(chart.ValueAt(5), 15);
    EXPECT_TRUE(std::isnan(chart.Values(param < 7 ? 3 : 4)[8]));
  }
  // Written later, the gap closes into one piece.
  source.Value = [](int slot) { return 10.0 + slot; };
  chart.Update(source);
  EXPECT_EQ(chart.Pieces().size(), 1u);
  EXPECT_EQ(chart.Pieces()[0]->count(), 9);
}

TEST(TrendChart, TimeLabelsFollowTheRing) {
  const double stamp = platform::EncodeDateTime(2024, 3, 7, 14, 25, 36);
  const char* expected[] = {"25:36", "14:25", "14:25", "07 14", "07:03:24", "03:24"};
  for (int period = 0; period < 6; ++period)
    EXPECT_EQ(station::TrendTimeLabel(period, stamp), expected[period]) << period;
}

class TrendPageTest : public PagesFixture {
 protected:
  // The places in the chart of the texts drawn under and beside the plot:
  // the slots' times, and the labels the axes show (the bottom axis's own
  // are transparent).
  static void CollectTexts(const QGraphicsItem& chart, QGraphicsItem* item, std::vector<QRectF>& times,
                           std::vector<QRectF>& values) {
    if (!item->isVisible()) return;
    const QRectF place = item->mapRectToItem(&chart, item->boundingRect());
    if (qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item) != nullptr) times.push_back(place);
    if (auto* label = dynamic_cast<QGraphicsTextItem*>(item);
        label != nullptr && label->defaultTextColor().alpha() > 0 && !label->toPlainText().isEmpty())
      values.push_back(place);
    for (QGraphicsItem* child : item->childItems()) CollectTexts(chart, child, times, values);
  }
  station::TrendPage& Page() { return window->TrendBuilt(); }
  void ShowTrendPage() {
    window->PageControl1->setCurrentWidget(window->TabSheet2);
    window->RPPageControl2->setCurrentWidget(window->TrendSheet);
    QApplication::processEvents();
  }
  // Minute ring of line 2: flows rising by slot, stamped a minute apart.
  void FillMinutes() {
    auto& ring = Engine().D.Ring(1);
    for (std::size_t slot = 0; slot < ring.size(); ++slot) {
      ring[slot].Time = platform::EncodeDateTime(2024, 3, 7, 10, 0, 0) - static_cast<double>(slot) / 1440;
      ring[slot].Line[2].Value[TRepData::kQv] = 100 + static_cast<double>(slot);
      ring[slot].Line[0].Value[TRepData::kT] = 20 + static_cast<double>(slot) / 10;
    }
  }
};

TEST_F(TrendPageTest, CombosChooseTheTrendAndTheHintShowsAPoint) {
  UseLines(3);
  FillMinutes();
  FullRefresh();
  station::TrendChart& chart = *Page().RPChart;
  EXPECT_EQ(Page().ComboChartPribor->count(), 4);
  EXPECT_EQ(chart.title(), " Температура, °С");
  EXPECT_EQ(Page().TrdFoot->text(), " Текущие ");

  Page().ComboChartRazdel->setCurrentIndex(1);
  Page().ComboChartPribor->setCurrentIndex(2);
  Page().ComboChartParam->setCurrentIndex(5);
  EXPECT_EQ(chart.title(), " Расход, м3/ч");
  EXPECT_EQ(Page().TrdFoot->text(), " Минутн. ");
  EXPECT_EQ(chart.Values(3).size(), static_cast<std::size_t>(Engine().GetCntRepData(1) - 1));
  EXPECT_EQ(chart.Values(3)[4], 104);
  EXPECT_EQ(chart.Labels()[1], "09:59");
  // At 1:1 a line's flow spans 0 to line 1's maximum flow.
  Engine().SetAlarmTpr(0, 0, 360);
  FullRefresh();
  EXPECT_EQ(chart.AxisLimits(), (TAxisLimits{0, 360}));
  Page().ComboChartScale->setCurrentIndex(1);
  EXPECT_DOUBLE_EQ(chart.AxisLimits().Min, 101 * 0.9);

  // The hint at a point while the right button is down.
  ShowWindow();
  ShowTrendPage();
  const QPointF value(4, chart.Values(3)[4]);
  const QPoint at = Page().ChartView->mapFromScene(chart.mapToScene(chart.mapToPosition(value, chart.Series3)));
  QTest::mousePress(Page().ChartView->viewport(), Qt::RightButton, {}, at);
  EXPECT_TRUE(Page().TrdHint);
  EXPECT_EQ(Page().HintText(), "07.03.2024 09:56:00:   104 ");
  QTest::mouseRelease(Page().ChartView->viewport(), Qt::RightButton, {}, at);
  EXPECT_FALSE(Page().TrdHint);
  EXPECT_EQ(Page().HintText(), "");
  // Nothing outside the plot.
  EXPECT_FALSE(Page().ShowHint(QPoint(1, 1)));

  // Volume draws the area.
  Page().ComboChartParam->setCurrentIndex(7);
  EXPECT_FALSE(chart.Series3->isVisible());
  EXPECT_TRUE(chart.Series4->isVisible());
  for (QPushButton* button : {Page().TrdMarkButton, Page().TrdAxisButton, Page().TrdD3Button})
    QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(chart.Marks());
  EXPECT_FALSE(chart.AxesVisible());
  EXPECT_TRUE(chart.Is3D());
}

TEST_F(TrendPageTest, TheTimeAxisNamesTheSlotsAndSlotsNeverWrittenStayEmpty) {
  UseLines(3);
  FillMinutes();
  // Only the newest 20 minutes were ever written.
  auto& ring = Engine().D.Ring(1);
  for (std::size_t slot = 20; slot < ring.size(); ++slot) ring[slot] = TRepSlot{};
  ShowWindow();
  ShowTrendPage();
  Page().ComboChartRazdel->setCurrentIndex(1);
  station::TrendChart& chart = *Page().RPChart;
  QApplication::processEvents();

  // Labels in the ring's time format, spread out over the axis, none for a slot never written.
  const auto labels = chart.AxisLabels();
  ASSERT_GE(labels.size(), 3u);
  EXPECT_EQ(labels[0], std::make_pair(0, QString("10:00")));
  for (const auto& [slot, text] : labels) {
    EXPECT_LT(slot, 20);
    EXPECT_EQ(text, chart.Labels()[slot]);
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d$").match(text).hasMatch()) << text.toStdString();
  }
  EXPECT_EQ(labels[1].second, chart.Labels()[labels[1].first]);
  EXPECT_GT(labels[1].first, 1);  // every slot's time would overlap the next
  for (const QString& label : chart.Labels().mid(20)) EXPECT_EQ(label, "");
  // The other rings' formats.
  const struct {
    int period;
    const char* pattern;
  } formats[] = {{3, "^\\d\\d \\d\\d$"}, {4, "^\\d\\d:\\d\\d:\\d\\d$"}};
  for (const auto& f : formats) {
    Engine().D.Ring(f.period)[0].Time = platform::EncodeDateTime(2024, 3, 7, 8, 0, 0);
    Page().ComboChartRazdel->setCurrentIndex(f.period);
    QApplication::processEvents();
    ASSERT_FALSE(chart.AxisLabels().empty()) << f.period;
    EXPECT_TRUE(QRegularExpression(f.pattern).match(chart.AxisLabels()[0].second).hasMatch())
        << chart.AxisLabels()[0].second.toStdString();
  }

  // The trend ends at the last minute written: no zeros drawn after it, and no hint there.
  Page().ComboChartRazdel->setCurrentIndex(1);
  Page().ComboChartParam->setCurrentIndex(0);
  QApplication::processEvents();
  ASSERT_EQ(chart.Pieces().size(), 1u);
  EXPECT_EQ(chart.Pieces()[0]->count(), 20);
  const QPoint written = Page().ChartView->mapFromScene(chart.mapToScene(chart.mapToPosition(QPointF(10, 21), chart.Series3)));
  EXPECT_TRUE(Page().ShowHint(written));
  EXPECT_EQ(Page().HintText(), "07.03.2024 09:50:00:   21 ");
  const QPoint never = Page().ChartView->mapFromScene(chart.mapToScene(chart.mapToPosition(QPointF(40, 21), chart.Series3)));
  EXPECT_FALSE(Page().ShowHint(never));
  EXPECT_EQ(Page().HintText(), "");
  EXPECT_FALSE(Page().TrdHint);

  // "Накопленные": a slot never written has no date and no time.
  window->RpPageBuilt().RazdGridUpDown->setValue(1);
  window->RpPageBuilt().PageUpDown->setValue(19);
  EXPECT_EQ(RpGrid().Cells(2, 2), "07.03.2024");
  EXPECT_EQ(RpGrid().Cells(2, 3), "09:41:00");
  window->RpPageBuilt().PageUpDown->setValue(20);
  EXPECT_EQ(RpGrid().Cells(2, 2), "");
  EXPECT_EQ(RpGrid().Cells(2, 3), "");
  SaveShot(window.get(), "trend-gap-1366x768.png");
}

TEST_F(TrendPageTest, GaugesShowTheSamplerAndTheQualityBlock) {
  Engine().SetCstSum(13, 40);
  Restart();
  HoldLine();
  EXPECT_EQ(Page().ProbaGauge->maximum(), 40);
  Engine().D.Mgn.Prb.Made = 12.5;  // pulses of the batch so far
  for (const auto& [item, value] : {std::pair{2, 15.5}, {3, 131.0}, {5, 14.4}, {6, 13.6}})
    Engine().SetMgnComBkk(item, value);
  FullRefresh();
  EXPECT_EQ(Page().ProbaGauge->value(), 12);
  EXPECT_EQ(Page().PanelPrb->text(), "12");
  EXPECT_EQ(Page().RshBkkGauge->value(), 100);  // above the gauge's end
  EXPECT_EQ(QStringList({Page().RshBkkPanel->text(), Page().Ch2RshBkkPanel->text(), Page().SmRshBkkPanel->text()}),
            QStringList({"16", "14", "14"}));
  // The samples per batch typed on the constants page.
  Grant(true, 0);
  window->ConstBuilt().CfgModel->setData(window->ConstBuilt().CfgModel->CellIndex(1, 13), "250", Qt::EditRole);
  EXPECT_EQ(Page().ProbaGauge->maximum(), 250);
}

// The slots' times under the plot, at every size of the operators'
// screens: none overlaps another, a label of the value axis, or the edge of
// the chart.
TEST_F(TrendPageTest, TimeLabelsOverlapNoOtherLabel) {
  UseLines(3);
  FillMinutes();
  FullRefresh();
  Page().ComboChartRazdel->setCurrentIndex(1);
  station::TrendChart& chart = *Page().RPChart;
  for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    ShowWindow(size);
    ShowTrendPage();
    QApplication::processEvents();
    std::vector<QRectF> times, values;
    for (QGraphicsItem* item : chart.childItems()) CollectTexts(chart, item, times, values);
    ASSERT_GE(times.size(), 2u);
    ASSERT_GE(values.size(), 2u);
    for (std::size_t k = 0; k < times.size(); ++k) {
      EXPECT_TRUE(chart.rect().contains(times[k])) << k;
      for (std::size_t j = k + 1; j < times.size(); ++j) EXPECT_FALSE(times[k].intersects(times[j])) << k << " " << j;
      for (const QRectF& value : values) EXPECT_FALSE(times[k].intersects(value)) << k;
    }
    SaveShot(window.get(), QString("trend-labels-%1x%2.png").arg(size.width()).arg(size.height()));
  }
}

TEST_F(TrendPageTest, Screenshots) {
  UseLines(3);
  FillMinutes();
  Engine().SetAlarmTpr(0, 0, 400);
  FullRefresh();
  Page().ComboChartRazdel->setCurrentIndex(1);
  Page().ComboChartPribor->setCurrentIndex(2);
  Page().ComboChartParam->setCurrentIndex(5);
  Page().ComboChartScale->setCurrentIndex(1);
  for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
    ShowWindow(size);
    ShowTrendPage();
    const QString suffix = QString("-%1x%2.png").arg(size.width()).arg(size.height());
    station::TrendChart& chart = *Page().RPChart;
    const QPoint at = Page().ChartView->mapFromScene(
        chart.mapToScene(chart.mapToPosition(QPointF(30, chart.Values(3)[30]), chart.Series3)));
    ASSERT_TRUE(Page().ShowHint(at));
    SaveShot(window.get(), "trend" + suffix);
    Page().HideHint();
  }
}

}  // namespace
