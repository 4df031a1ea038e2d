/*
 * Builds the operator page: a table of six report rows and one instant row for t, P, nu, D, V and
 * Mбр; the summed flows beside or below it; fourteen state panels; and a bar chart with device,
 * scale and display toggles. SetUp has to come first: it records the line count and resets the
 * chart to its first device and scale. Refresh fills the report rows from GetRepData, reads the
 * bar values and rebuilds the chart. ShowInstant fills the instant row and the sums. ShowStates
 * colours the alarm panels and returns their states. Each rebuild takes a fresh TBarSource built
 * from the bar values, instrument switches and alarm limits.
 */
#include "station/pages/OperPage.h"

#include <QChartView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls/Colors.h"
#include "controls/Reflow.h"
#include "engine/QenCalcA.h"
#include "platform/Numbers.h"
#include "station/Panels.h"

namespace station {

namespace {

// Channels of the report values and items of the instant values in the
// table's columns t, P, nu, D, V, Mбр.
constexpr int kReportChannels[6] = {0, 1, 2, 3, 7, 9};
// Decimals per column: in the report rows V and Mбр show whole numbers, while the instant row
// shows one decimal there.
constexpr int kReportDecimals[6] = {1, 2, 1, 1, 0, 0};
constexpr int kInstantDecimals[6] = {1, 2, 1, 1, 1, 1};

// Uses the system's decimal separator, so the text follows the locale.
QString Fixed(double Value, int Decimals) {
  return QString::fromStdString(platform::FormatFixed(Value, Decimals, platform::SystemDecimalSeparator()));
}

TValuePanel* NewValuePanel() { return new TValuePanel("0000000,00"); }

QPushButton* NewToggle(const QString& Caption, bool Down) {
  auto* button = new QPushButton(Caption);
  button->setCheckable(true);
  button->setChecked(Down);
  return button;
}

}  // namespace

OperPage::OperPage(TQenCalcA& Engine, QWidget* Parent) : QWidget(Parent), engine_(Engine) {
  auto* page = new QVBoxLayout(this);
  // The summed flows beside the instant values, or below them where the page is narrow.
  QWidget* table = BuildValueTable();
  page->addLayout(
      new TBesideOrBelow(table, 0, BuildSums(), 1, Qt::AlignLeft | Qt::AlignBottom, Qt::AlignRight | Qt::AlignBottom));
  page->addWidget(BuildStatePanels());
  page->addWidget(BuildChart(), 1);
}

QWidget* OperPage::BuildValueTable() {
  auto* table = new QWidget;
  auto* grid = new QGridLayout(table);
  grid->setSpacing(2);
  grid->setContentsMargins(0, 0, 0, 0);
  // The caption spans both header rows, the names and the units.
  grid->addWidget(NewPanel("Параметры расхода"), 0, 0, 2, 1);
  const char* heads[] = {"t", "P", "nu", "D", "V", "Mбр"};
  const char* units[] = {"°C", "МПа", "сСт", "кг/м3", "м3", "т"};
  for (int col = 0; col < 6; ++col) {
    grid->addWidget(NewPanel(heads[col]), 0, col + 1);
    grid->addWidget(NewPanel(units[col]), 1, col + 1);
  }
  const char* captions[] = {"С начала текущей двухчасовки", "За прошедшую двухчасовку", "С начала текущей смены",
                            "За прошедшую смену",           "С начала текущих суток",   "За прошедшие сутки",
                            "Мгновенные значения"};
  // values_ rows 0–5 are the report periods and row 6 the instant values. They sit at grid rows
  // 2–8, below the two header rows.
  for (int row = 0; row < 7; ++row) {
    QLabel* caption = NewPanel(captions[row]);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(caption, row + 2, 0);
    for (int col = 0; col < 6; ++col) {
      values_[row][col] = NewValuePanel();
      grid->addWidget(values_[row][col], row + 2, col + 1);
    }
  }
  return table;
}

QWidget* OperPage::BuildSums() {
  auto* sums = new QWidget;
  auto* row = new QHBoxLayout(sums);
  row->setSpacing(2);
  row->setContentsMargins(6, 0, 0, 0);
  PanelSQv = NewValuePanel();
  PanelSQm = NewValuePanel();
  // The explicit initializer_list gives the QLabel and TValuePanel pointers one common type, so
  // they can share a loop.
  for (QWidget* part : std::initializer_list<QWidget*>{new QLabel("Сумм.расход"), PanelSQv, new QLabel("м3/ч"),
                                                       PanelSQm, new QLabel("т/ч")})
    row->addWidget(part);
  return sums;
}

QWidget* OperPage::BuildStatePanels() {
  auto* box = new QWidget;
  auto* grid = new QGridLayout(box);
  grid->setSpacing(2);
  grid->setContentsMargins(0, 0, 0, 0);
  // Pointers to the member pointers let one loop create and store every panel. Their order must
  // match captions: two rows of seven.
  QLabel** panels[] = {&PanelPojar, &PanelGaz40, &PanelGaz20, &PanelSvobGaz, &PanelPerepoln,
                       &PanelPerepad, &PanelTbkk, &PanelBkk, &PanelBil, &PanelBgp,
                       &PanelLam,   &PanelFnuTpr, &PanelProba, &PanelObmen};
  const char* captions[] = {"Пожар", "Газ опасно", "Газ повыш.", "Своб. газ", "Переполн.", "Перепад", "tбкк<-5°C",
                            "БИК",   "БИЛ",        "БГП",        "ЛАМ",       "F/nu ",     "Проба",   "Обмен"};
  for (int i = 0; i < 14; ++i) {
    *panels[i] = NewPanel(captions[i]);
    // Half a line of room about the caption, in the font it has.
    (*panels[i])->setMargin((*panels[i])->fontMetrics().height() / 4);
    // For example, i = 7 (БИК) goes to row 1, column 0.
    grid->addWidget(*panels[i], i / 7, i % 7);
  }
  // The idle colours are the same "off" colours that ShowStates restores.
  for (QLabel* panel : {PanelPojar, PanelGaz40, PanelGaz20, PanelSvobGaz, PanelPerepoln, PanelPerepad, PanelTbkk,
                        PanelFnuTpr})
    SetPanelColor(panel, ToQColor(clMaroon));
  for (QLabel* panel : {PanelBkk, PanelBil, PanelBgp, PanelLam}) SetPanelColor(panel, ToQColor(clLime));
  SetPanelColor(PanelProba, ToQColor(clGreen));
  SetPanelColor(PanelObmen, ToQColor(clGreen));
  return box;
}

QWidget* OperPage::BuildChart() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  auto* tools = new QHBoxLayout;
  ComboPribor = new QComboBox;
  ComboPribor->addItems({"Расходомеры", "Плотномеры", "Вискозиметры"});
  ComboScale = new QComboBox;
  ComboScale->addItems({"1:1", "1:10", "1:100", "1:1000", "1:10000"});
  D3Button = NewToggle("3D", false);
  MarkButton = NewToggle("Mетки", true);
  AxisButton = NewToggle("Oси", true);
  QvButton = NewToggle("Qv", true);
  QmButton = NewToggle("Qm", true);
  for (QWidget* tool : std::initializer_list<QWidget*>{ComboPribor, ComboScale, D3Button, MarkButton, AxisButton,
                                                       QvButton, QmButton})
    tools->addWidget(tool);
  tools->addStretch();
  column->addLayout(tools);

  MgChart = new BarChart;
  ChartView = new QChartView(MgChart);  // the view owns the chart
  column->addWidget(ChartView, 1);

  connect(ComboScale, &QComboBox::currentIndexChanged, this, &OperPage::ComboScaleChange);
  connect(ComboPribor, &QComboBox::currentIndexChanged, this, &OperPage::ComboPriborChange);
  connect(D3Button, &QPushButton::toggled, this, [this](bool on) { MgChart->Set3D(on); });
  connect(MarkButton, &QPushButton::toggled, this, [this](bool on) { MgChart->SetMarks(on); });
  connect(AxisButton, &QPushButton::toggled, this, [this](bool on) { MgChart->SetAxesVisible(on); });
  // Series 1 and 2 are the two bars whose captions ComboPriborChange puts on these buttons.
  connect(QvButton, &QPushButton::toggled, this, [this](bool on) { MgChart->SetActive(1, on); });
  connect(QmButton, &QPushButton::toggled, this, [this](bool on) { MgChart->SetActive(2, on); });
  return box;
}

void OperPage::SetUp(int CntLines) {
  cntLines_ = CntLines;
  BarTitles.Clear();
  // The titles are indexed like ComboPribor's items, and ShowTitle picks one by the chart's
  // device.
  for (const char* title : {" Расход, т/ч, м3/ч ", " Плотность, кг/м3 ", " Вязкость, сП, сСт "}) BarTitles.Add(title);
  // The chart follows the combo boxes back to their first item.
  {
    // The blockers keep the change handlers from firing during the reset. The scale is then set
    // directly, and ComboPriborChange(0) rebuilds the chart once and sets the captions and the
    // title.
    const QSignalBlocker scale(ComboScale);
    const QSignalBlocker device(ComboPribor);
    ComboScale->setCurrentIndex(0);
    ComboPribor->setCurrentIndex(0);
  }
  MgChart->SetScale(0);
  ComboPriborChange(0);
}

void OperPage::ComboScaleChange(int Index) {
  MgChart->SetScale(Index);
  MgChart->Rebuild(Source());
}

void OperPage::ComboPriborChange(int Index) {
  static const char* const captions[3][2] = {{"Qv", "Qm"}, {"Dпл", "D20"}, {"Nu", "Mu"}};
  MgChart->SetDevice(Index);
  // An index of -1 (no item) or beyond 2 leaves the button captions as they were.
  if (Index >= 0 && Index < 3) {
    QvButton->setText(captions[Index][0]);
    QmButton->setText(captions[Index][1]);
  }
  MgChart->Rebuild(Source());
  ShowTitle();
}

void OperPage::ShowTitle() {
  const int device = MgChart->Device();
  // A device with no title gets an empty title.
  MgChart->setTitle(device >= 0 && device < BarTitles.Count() ? QString::fromStdString(BarTitles[device]) : "");
}

void OperPage::Refresh() {
  for (int row = 0; row < 6; ++row) {
    // Two-hour periods, shifts, days: the open one, then the last closed one.
    const int range = 2 + row / 2;
    const int slot = row % 2;
    for (int col = 0; col < 6; ++col)
      values_[row][col]->setText(Fixed(engine_.GetRepData(0, range, slot, kReportChannels[col]), kReportDecimals[col]));
  }
  ReadBarValues();
  MgChart->Rebuild(Source());
}

void OperPage::ReadBarValues() {
  // Slots 0–12 are read for every line position, whatever cntLines_ is. Slots 13–14 take the
  // densitometers' items 2 and 3, and slots 15–16 the viscometers' items 3 then 2.
  for (int line = 0; line < 13; ++line)
    barValues_[line] = {engine_.GetMgnDataTpr(line, 8), engine_.GetMgnDataTpr(line, 9)};
  for (int n = 0; n < 2; ++n) {
    barValues_[13 + n] = {engine_.GetMgnDataDns(n, 2), engine_.GetMgnDataDns(n, 3)};
    barValues_[15 + n] = {engine_.GetMgnDataVsk(n, 3), engine_.GetMgnDataVsk(n, 2)};
  }
}

TBarSource OperPage::Source() const {
  TBarSource source;
  source.CntLines = cntLines_;
  source.BarValues = barValues_;
  // An instrument counts as switched on only when its sum item is exactly 1.
  source.DnsA = engine_.GetCstSum(3) == 1;
  source.DnsB = engine_.GetCstSum(4) == 1;
  source.VskA = engine_.GetCstSum(5) == 1;
  source.VskB = engine_.GetCstSum(6) == 1;
  source.QmaxFirst = engine_.GetAlarmTpr(0, 0);
  source.RoMax = engine_.GetAlarmCom(9);
  source.RoMin = engine_.GetAlarmCom(10);
  source.ViscMax = engine_.GetAlarmCom(11);
  source.ViscMin = engine_.GetAlarmCom(12);
  return source;
}

std::vector<TPanelState> OperPage::ShowStates() {
  const auto bkk = [this](int input) { return engine_.GetMgnKontBkk(input) == 1; };
  const auto qen = [this](int state) { return engine_.GetMgnKontQen(state); };
  bool fnu = false;
  // fnu is set when any configured line has its flag 1 raised. ShowFnuCaption checks the same
  // flag.
  for (int line = 0; line < cntLines_; ++line) fnu = fnu || engine_.GetFlagAlarmTpr(line, 1) != 0;
  // A panel turns red while on. The four block panels count as on when their state is zero or
  // below, and Перепол. takes either its input or PerepolPrb.
  const struct {
    QLabel* panel;
    bool on;
    TColor off;
    int kind;  // of the sound list: "Опасн." 6 and "Повыш. загазованность" 5 follow the panels' captions
  } panels[] = {
      {PanelPojar, bkk(0), clMaroon, 7},
      {PanelGaz40, bkk(1), clMaroon, 6},
      {PanelGaz20, bkk(2), clMaroon, 5},
      {PanelSvobGaz, qen(4) == 1, clMaroon, 8},
      {PanelPerepoln, bkk(4) || engine_.D.PerepolPrb != 0, clMaroon, 3},
      {PanelPerepad, qen(5) == 1, clMaroon, 9},
      {PanelTbkk, bkk(3), clMaroon, 4},
      {PanelBkk, qen(0) <= 0, clLime, 13},
      {PanelBil, qen(1) <= 0, clLime, 12},
      {PanelBgp, qen(2) <= 0, clLime, 11},
      {PanelLam, qen(3) <= 0, clLime, 10},
      {PanelFnuTpr, fnu, clMaroon, 2},
  };
  std::vector<TPanelState> states;
  // The states follow the panel order, twelve entries, without Проба and Обмен.
  for (const auto& p : panels) {
    SetPanelColor(p.panel, ToQColor(p.on ? clRed : p.off));
    states.push_back({p.kind, p.on});
  }
  ShowFnuCaption();
  return states;
}

void OperPage::ShowFnuCaption() {
  // "F/nu" and the alarmed lines, counted from 1: "F/nu 3,7".
  QString caption = "F/nu";
  bool first = true;
  for (int line = 0; line < cntLines_; ++line) {
    if (engine_.GetFlagAlarmTpr(line, 1) == 0) continue;
    caption += (first ? " " : ",") + QString::number(line + 1);
    first = false;
  }
  // The caption is cut to 40 characters and is set only when it differs, ignoring case, from what
  // the panel already shows.
  caption.truncate(40);
  if (caption.compare(PanelFnuTpr->text(), Qt::CaseInsensitive) != 0) PanelFnuTpr->setText(caption);
}

void OperPage::ShowInstant() {
  // These are the same items as kReportChannels.
  constexpr int items[6] = {0, 1, 2, 3, 7, 9};
  for (int col = 0; col < 6; ++col)
    values_[6][col]->setText(Fixed(engine_.GetMgnDataSum(items[col]), kInstantDecimals[col]));
  // Items 5 and 6 give the summed volume and mass flows.
  PanelSQv->setText(Fixed(engine_.GetMgnDataSum(5), 1));
  PanelSQm->setText(Fixed(engine_.GetMgnDataSum(6), 1));
}

void OperPage::ActivateBars() {
  // setChecked emits toggled only when the state changes, so the chart is also made active
  // directly.
  QvButton->setChecked(true);
  QmButton->setChecked(true);
  MgChart->SetActive(1, true);
  MgChart->SetActive(2, true);
}

// Values other than 0 and 1 leave the colour as it was.
void OperPage::ShowProba(int On) {
  if (On == 1) SetPanelColor(PanelProba, ToQColor(clLime));
  if (On == 0) SetPanelColor(PanelProba, ToQColor(clGreen));
}

// Row counts from 1: Row 1 reads values_[0], and Row 7 the instant row.
QString OperPage::ValueText(int Row, int Col) const { return values_[Row - 1][Col]->text(); }

void OperPage::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  // The chart's mark font is refitted after each resize of the page.
  MgChart->FitMarkFont();
}

}  // namespace station
