#include "station/pages/TrendPage.h"

#include <QAreaSeries>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "controls/Colors.h"
#include "controls/Reflow.h"
#include "engine/QenCalcA.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"
#include "station/Panels.h"

namespace station {

namespace {

QPushButton* NewToggle(const QString& Caption, bool Down) {
  auto* button = new QPushButton(Caption);
  button->setCheckable(true);
  button->setChecked(Down);
  return button;
}

int Rounded(double Value) { return static_cast<int>(platform::RoundHalfEven(Value)); }

// A value as the hint shows it: at most three decimals, no trailing zeros.
QString HintValue(double Value) {
  const char separator = platform::SystemDecimalSeparator();
  std::string text = platform::FormatFixed(Value, 3, separator);
  while (text.back() == '0') text.pop_back();
  if (text.back() == separator) text.pop_back();
  return QString::fromStdString(text);
}

}  // namespace

TrendPage::TrendPage(const TQenCalcA& Engine, const platform::TStringList& PeriodNames, QWidget* Parent)
    : QWidget(Parent), engine_(Engine), periodNames_(PeriodNames) {
  RPChart = new TrendChart;
  ChartView = new QChartView(RPChart);  // the view owns the chart
  ChartView->viewport()->installEventFilter(this);
  TrdFoot = new QLabel;
  TrdFoot->setAlignment(Qt::AlignCenter);
  // Large enough for the hint, two thirds of it, to read well.
  QFont foot = TrdFoot->font();
  foot.setPointSizeF(foot.pointSizeF() * 1.5);
  TrdFoot->setFont(foot);
  auto* chart = new QVBoxLayout;
  chart->addWidget(BuildTools());
  chart->addWidget(ChartView, 1);
  chart->addWidget(TrdFoot);
  auto* page = new QHBoxLayout(this);
  page->addLayout(chart, 1);
  page->addWidget(BuildGauges());
}

QWidget* TrendPage::BuildTools() {
  auto* choices = new QWidget;
  auto* combos = new QHBoxLayout(choices);
  combos->setContentsMargins(0, 0, 0, 0);
  auto* toggles = new QWidget;
  auto* buttons = new QHBoxLayout(toggles);
  buttons->setContentsMargins(0, 0, 0, 0);
  ComboChartParam = new QComboBox;
  ComboChartParam->addItems({" Температура, °С", " Давление, МПа", " Вязкость, сСт", " Плотность, кг/м3",
                             " Плотность при 20°С, кг/м3", " Расход, м3/ч", " Расход, т/ч", " Объем, м3",
                             " Объем при 20°С, м3", " Масса, т"});
  ComboChartRazdel = new QComboBox;
  ComboChartRazdel->addItems({" Текущие", " Минутн.", " 2-хчасов.", " Сменные", " Суточн.", " Месячн."});
  ComboChartPribor = new QComboBox;
  ComboChartScale = new QComboBox;
  ComboChartScale->addItems({" 1:1", " 1:10", " 1:100", " 1:1000", " 1:10000"});
  TrdD3Button = NewToggle("3D", false);
  TrdMarkButton = NewToggle("Метки", false);
  TrdAxisButton = NewToggle("Оси", true);
  TrdPrintButton = new QPushButton("Печать");
  for (QWidget* combo : std::initializer_list<QWidget*>{ComboChartParam, ComboChartRazdel, ComboChartPribor,
                                                        ComboChartScale})
    combos->addWidget(combo);
  for (QWidget* button : std::initializer_list<QWidget*>{TrdD3Button, TrdMarkButton, TrdAxisButton})
    buttons->addWidget(button);
  buttons->addStretch();
  buttons->addWidget(TrdPrintButton);
  // The buttons beside the choices, or below them where the page is narrow.
  auto* box = new QWidget;
  box->setLayout(new TBesideOrBelow(choices, 0, toggles, 1));

  connect(ComboChartParam, &QComboBox::currentIndexChanged, this, &TrendPage::ComboChartParamChange);
  connect(ComboChartRazdel, &QComboBox::currentIndexChanged, this, &TrendPage::ComboChartRazdelChange);
  connect(ComboChartPribor, &QComboBox::currentIndexChanged, this, &TrendPage::ComboChartPriborChange);
  connect(ComboChartScale, &QComboBox::currentIndexChanged, this, &TrendPage::ComboChartScaleChange);
  connect(TrdD3Button, &QPushButton::toggled, this, [this](bool on) { RPChart->Set3D(on); });
  connect(TrdMarkButton, &QPushButton::toggled, this, [this](bool on) { RPChart->SetMarks(on); });
  connect(TrdAxisButton, &QPushButton::toggled, this, [this](bool on) { RPChart->SetAxesVisible(on); });
  return box;
}

QWidget* TrendPage::BuildGauges() {
  auto* box = new QWidget;
  auto* column = new QGridLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  ProbaGauge = new QProgressBar;
  ProbaGauge->setRange(0, 1);
  ProbaGauge->setFormat("%v");
  PanelPrb = NewPanel("0");
  RshBkkGauge = new QProgressBar;
  RshBkkGauge->setRange(0, 100);
  RshBkkPanel = NewPanel("0");
  Ch2RshBkkPanel = NewPanel("0");
  SmRshBkkPanel = NewPanel("0");
  column->addWidget(new QLabel("Проба "), 0, 0, 1, 3);
  column->addWidget(ProbaGauge, 1, 0, 1, 2);
  column->addWidget(PanelPrb, 1, 2);
  column->addWidget(new QLabel("Расход в БИК, л/мин "), 2, 0, 1, 3);
  column->addWidget(RshBkkGauge, 3, 0, 1, 3);
  column->addWidget(RshBkkPanel, 4, 0);
  column->addWidget(Ch2RshBkkPanel, 4, 1);
  column->addWidget(SmRshBkkPanel, 4, 2);
  column->setRowStretch(5, 1);
  return box;
}

TTrendSource TrendPage::Source() const {
  TTrendSource source;
  const int period = RPChart->Period;
  const int device = RPChart->Device;
  const int param = RPChart->Param;
  source.Slots = engine_.GetCntRepData(period);
  source.Value = [this, device, period, param](int Slot) -> std::optional<double> {
    if (!engine_.RepSlotWritten(period, Slot)) return std::nullopt;
    return engine_.GetRepData(device, period, Slot, param);
  };
  source.Label = [this, period](int Slot) { return TrendTimeLabel(period, engine_.GetRepDT(period, Slot)); };
  source.RoMax = engine_.GetAlarmCom(9);
  source.RoMin = engine_.GetAlarmCom(10);
  source.ViscMax = engine_.GetAlarmCom(11);
  source.ViscMin = engine_.GetAlarmCom(12);
  source.TMax = engine_.GetAlarmCom(13);
  source.TMin = engine_.GetAlarmCom(14);
  source.PMax = engine_.GetAlarmCom(15);
  source.PMin = engine_.GetAlarmCom(16);
  source.Qmax = engine_.GetAlarmTpr(0, 0);
  source.CntLines = cntLines_;
  source.PollPeriod = engine_.GetCstSum(15);
  return source;
}

void TrendPage::SetUp(int CntLines) {
  cntLines_ = CntLines;
  {
    const QSignalBlocker device(ComboChartPribor);
    ComboChartPribor->clear();
    ComboChartPribor->addItem("Суммарн.");
    for (int line = 1; line <= CntLines; ++line) ComboChartPribor->addItem("Линия " + QString::number(line));
    // The chart follows the combo boxes back to their first item.
    const QSignalBlocker param(ComboChartParam), period(ComboChartRazdel), scale(ComboChartScale);
    for (QComboBox* combo : {ComboChartPribor, ComboChartParam, ComboChartRazdel, ComboChartScale})
      combo->setCurrentIndex(0);
  }
  RPChart->Param = RPChart->Period = RPChart->Device = RPChart->Scale = 0;
  ShowTitle();
  ShowFoot();
  const TTrendSource source = Source();
  RPChart->Rebuild(source);
  RPChart->Switch();
  RPChart->SetAxis(source);
}

void TrendPage::Refresh() {
  const TTrendSource source = Source();
  RPChart->Switch();
  RPChart->Update(source);
  RPChart->SetAxis(source);
}

void TrendPage::ShowTitle() { RPChart->setTitle(ComboChartParam->itemText(RPChart->Param)); }

void TrendPage::ShowFoot() {
  const int period = RPChart->Period;
  TrdFoot->setText(period < periodNames_.Count() ? QString::fromStdString(periodNames_[period]) : "");
}

void TrendPage::ComboChartParamChange(int Index) {
  RPChart->Param = Index;
  ShowTitle();
  Refresh();
}

void TrendPage::ComboChartRazdelChange(int Index) {
  RPChart->Period = Index;
  ShowFoot();
  Refresh();
}

void TrendPage::ComboChartPriborChange(int Index) {
  RPChart->Device = std::max(Index, 0);
  const TTrendSource source = Source();
  RPChart->Rebuild(source);
  RPChart->SetAxis(source);
  ShowFoot();
  ShowTitle();
}

void TrendPage::ComboChartScaleChange(int Index) {
  RPChart->Scale = Index;
  Refresh();
}

void TrendPage::SetSamples(int Samples) { ProbaGauge->setMaximum(std::max(Samples, 1)); }

void TrendPage::ShowGauges() {
  const int made = Rounded(engine_.GetMgnDataPrb(1));
  ProbaGauge->setValue(std::clamp(made, 0, ProbaGauge->maximum()));
  PanelPrb->setText(QString::number(made));
  RshBkkGauge->setValue(std::clamp(Rounded(engine_.GetMgnComBkk(3)), 0, 100));
  RshBkkPanel->setText(QString::number(Rounded(engine_.GetMgnComBkk(2))));
  Ch2RshBkkPanel->setText(QString::number(Rounded(engine_.GetMgnComBkk(5))));
  SmRshBkkPanel->setText(QString::number(Rounded(engine_.GetMgnComBkk(6))));
}

// ---- The value hint -----------------------------------------------------------------------------

bool TrendPage::ShowHint(const QPoint& At) {
  HideHint();
  const QPointF at = RPChart->mapFromScene(ChartView->mapToScene(At));
  if (!RPChart->plotArea().contains(at)) return false;
  // Every piece of the trend lies on the same axes as the first line.
  const int index = static_cast<int>(std::lround(RPChart->mapToValue(at, RPChart->Series3).x()));
  // No hint where no point is drawn, a slot never written included.
  const std::optional<double> value = RPChart->ValueAt(index);
  if (!value) return false;
  const double stamp = engine_.GetRepDT(RPChart->Period, index);
  const QString text = QString::fromStdString(platform::FormatDate(stamp) + " " + platform::FormatTime(stamp)) +
                       ":   " + HintValue(*value) + " ";
  QFont font = TrdFoot->font();
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(QFontMetrics(TrdFoot->font()).height() * 2.0 / 3))));
  hintBox_ = new QGraphicsRectItem(RPChart);
  hintBox_->setBrush(ToQColor(clYellow));
  hintBox_->setZValue(1000);  // above the series
  hintText_ = new QGraphicsSimpleTextItem(text, hintBox_);
  hintText_->setFont(font);
  const QRectF size = hintText_->boundingRect();
  // The lower-left corner at the mouse; ending there when it would pass the plot's right edge.
  const double left = at.x() + size.width() > RPChart->plotArea().right() ? at.x() - size.width() : at.x();
  hintBox_->setRect(0, 0, size.width(), size.height());
  hintBox_->setPos(left, at.y() - size.height());
  TrdHint = true;
  return true;
}

void TrendPage::HideHint() {
  delete hintBox_;  // with its text
  hintBox_ = nullptr;
  hintText_ = nullptr;
  TrdHint = false;
  RPChart->update();
}

QString TrendPage::HintText() const { return hintText_ != nullptr ? hintText_->text() : QString(); }

bool TrendPage::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == ChartView->viewport() &&
      (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonRelease)) {
    const auto* mouse = static_cast<QMouseEvent*>(Event);
    if (mouse->button() == Qt::RightButton) {
      if (Event->type() == QEvent::MouseButtonPress)
        ShowHint(mouse->position().toPoint());
      else
        HideHint();
      return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

}  // namespace station
