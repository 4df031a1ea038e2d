/*
 * Builds and drives the constants page over the engine. It has four grids whose cells read and
 * write engine values directly, and the selected line's coefficient and calibration-point grids,
 * whose texts are edited in the grid or a working copy until a command stores them. It also has
 * the line's edits and the station's edits and leader up-downs. The engine-backed grids and the
 * single edits follow one pattern: parse the text, write to the engine only when the value
 * differs, read it back, report a refusal when the engine kept something else, and show what it
 * kept. selLine_ picks the line for every line control, SetUp fills the page from the engine after
 * construction, and each action checks the rights itself.
 */
#include "station/pages/ConstPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "controls/NewGrids.h"
#include "controls/Reflow.h"
#include "engine/QenCalcA.h"
#include "engine/WordHelpers.h"
#include "platform/Numbers.h"
#include "station/Panels.h"
#include "station/pages/ConstGridModels.h"

namespace station {

namespace {

// The CfgGrid text of a cell that is not an integer.
constexpr int32_t kNotAnInteger = -1093485;
// Two points per grid row: point p sits in row p/2+1, with F/nu in column 2*(p%2) and K one column
// to the right; point 5 is in row 3, columns 2 and 3.
constexpr int kPoints = 40;  // calibration points on the grid

// Text for values read back from the engine, so a cell shows what is kept, with the system's
// decimal separator.
QString G12(double Value) {
  return QString::fromStdString(platform::FormatG12(Value, platform::SystemDecimalSeparator()));
}

QString Fixed(double Value, int Decimals) {
  return QString::fromStdString(platform::FormatFixed(Value, Decimals, platform::SystemDecimalSeparator()));
}

// Empty when the text does not parse as a real number under the system's decimal separator;
// callers turn that into the NotANumber message.
std::optional<double> Number(const QString& Text) {
  return platform::ParseReal(Text.toStdString(), platform::SystemDecimalSeparator());
}

std::optional<int32_t> Integer(const QString& Text) { return platform::ParseInt(Text.toStdString()); }

// A cell read when the page stores a table: 0 when it is not a number.
double CellValue(const TNewStrGrid* Grid, int Col, int Row) { return Number(Grid->Cells(Col, Row)).value_or(0); }

QString NotANumber(const QString& Text) { return QString("Не число: \"%1\". Значение не изменено").arg(Text); }

// A value the engine refused, and the values it takes.
QString OutOfRange(const QString& Text, const std::optional<TAccepted>& Range) {
  // When the engine gives an accepted range, it is appended in one of four wordings, tested in
  // this order.
  QString text = QString("Значение вне допустимых пределов: \"%1\"").arg(Text);
  // With no range known, as for the coefficients, the bare message is returned.
  if (!Range) return text;
  const QString min = G12(Range->Min);
  const QString max = G12(Range->Max);
  // EndsOnly: only the two ends are valid, so both are named with "or".
  if (Range->EndsOnly) return text + QString(" (допустимо %1 или %2)").arg(min, max);
  // A maximum at or above INT32_MAX counts as unbounded, so only the lower end is named.
  if (Range->Max >= INT32_MAX) return text + QString(" (допустимо от %1)").arg(min);
  // MinOpen: the minimum itself is excluded and the maximum included.
  if (Range->MinOpen) return text + QString(" (допустимо больше %1 и до %2)").arg(min, max);
  return text + QString(" (допустимо от %1 до %2)").arg(min, max);
}

// An up-down of the positions 0 and 1 (instrument A and B).
QSpinBox* NewUpDown() {
  auto* upDown = new QSpinBox;
  upDown->setRange(0, 1);
  return upDown;
}

void ShowPosition(QSpinBox* UpDown, QLabel* Panel, int Position) {
  // Blocks valueChanged, so showing a position does not run LeaderUpDownClick and write it back to
  // the engine.
  const QSignalBlocker block(UpDown);
  UpDown->setValue(Position);
  // The label is read from the up-down after it clamps the position, so a position of 5 is held as
  // 1 and shows B.
  Panel->setText(UpDown->value() != 0 ? "B" : "A");
}

// An edit the operator may type into (in the colour of editable controls) or not.
void ShowEditable(QLineEdit* Edit, bool Editable, const QColor& EditColor) {
  // A read-only edit is drawn black, whatever the editable colour.
  Edit->setReadOnly(!Editable);
  SetTextColor(Edit, Editable ? EditColor : QColor(Qt::black));
}

TNewStrGrid* NewGrid(TGridModel* Model, int Shown, std::initializer_list<int> Percents) {
  auto* grid = new TNewStrGrid;
  grid->SetModel(Model);
  // Columns are fitted to the width, so no horizontal bar is needed; rows beyond Shown scroll
  // vertically.
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Percents is copied into a vector because the initializer_list's array does not outlive this
  // call, while the handler runs on each resize.
  grid->OnResize = [grid, Shown, shares = std::vector<int>(Percents)](QObject*) {
    grid->FitRows(Shown);
    grid->FitColumns(shares);
  };
  return grid;
}

}  // namespace

ConstPage::ConstPage(TQenCalcA& Engine, std::function<TRights()> Rights, QWidget* Parent)
    : QWidget(Parent), engine_(Engine), rights_(std::move(Rights)) {
  // BuildGrids must run before BuildLinePanel, which puts KoefTprGrid and PntTprGrid, made during
  // BuildGrids, into its tabs; no engine data shows until SetUp.
  auto* page = new QVBoxLayout(this);
  // The line's data beside the constants grids, or below them where the page is narrow.
  QWidget* grids = BuildGrids();  // with the line's grids
  page->addLayout(new TBesideOrBelow(grids, 1, BuildLinePanel(), 1), 1);
  page->addWidget(BuildStationPanel());
}

// ---- Building ---------------------------------------------------------------------------------

void ConstPage::BuildConstGrids() {
  // Nineteen captions for rows 1..19 of CfgGrid; the count passed to list below must match the
  // array.
  static const char* const cfgCaptions[] = {
      "Кол.измер.лин.", "Контр.лин.",       "Плотномер A",    "Плотномер B",      "Вискозиметр A",
      "Вискозиметр B",  "Датч.темп.БИК",    "Датч.давл.БИК",  "Датч.расх.БИК",    "Отчетн.час",
      "Длит.цикла, ч",  "Длит.смены, ч",    "Проб на партию", "Длит.имп.пробы, с", "Цикл опроса, с",
      "Сут. отч. в файл", "Мин. тренд в файл", "Упр. с приб. шкафа", "Тип упр. пробоот."};
  static const char* const limitCaptions[] = {
      "Разн.плотн.,кг/м3",   "Разн.вязк.,сСт",      "Разн.темпер.,°С",     "Измен.плотн.,кг/м3",
      "Измен.вязк.,сСт",     "Измен.темпер.,°С",    "Измен.давл.,МПа",     "Измен.расх.ТПР,м3/ч",
      "Измен.расх.БИК,л/ч",  "Макс.раб.плот.,кг/м3", "Мин.раб.плот.,кг/м3", "Макс.раб.вязк.,сСт",
      "Мин.раб.вязк.,сСт",   "Макс.раб.темп.,°С",   "Мин.раб.темп.,°С",    "Макс.раб.давл.,МПа",
      "Мин.раб.давл.,МПа",   "Давл.нас.паров,кПа",  "Макс.расх.БИК,л/мин", "Мин.расх.БИК,л/мин",
      "К-факт.БИК,имп./л",   "Вер.пред.п.давл.,МПа"};
  auto list = [](const char* const* texts, int count) {
    QStringList result;
    for (int i = 0; i < count; ++i) result << texts[i];
    return result;
  };
  // Asked each time the grid checks a cell, so a change of rights applies without rebuilding the
  // models.
  auto mayEdit = [this] { return May(TRight::EditConstants); };
  // Item of the system configuration on a row of CfgGrid.
  auto cfgItem = [](int Row) { return Row <= 15 ? Row : Row <= 18 ? Row + 3 : Row + 6; };
  // Each value cell shows the integer item that cfgItem maps its row to: row 16 shows item 19, and
  // row 19 shows item 25. Commits go to CommitCfg, which repeats the same mapping.
  CfgModel = new EngineGridModel(
      {"Параметр", "Знач."}, list(cfgCaptions, 19),
      [this, cfgItem](int, int Row) { return QString::number(engine_.GetCstSum(cfgItem(Row))); },
      [this](int, int Row, const QString& Text, QString& Why) { return CommitCfg(Row, Text, Why); }, mayEdit, this);

  // A real value of the engine: set when typed as a number and other than
  // kept, refused otherwise; what the engine keeps is shown.
  using TGet = std::function<double(int Col, int Row)>;
  using TSet = std::function<void(int Col, int Row, double Value)>;
  using TRange = std::function<std::optional<TAccepted>(int Row)>;
  auto realCommit = [](TGet Get, TSet Set, TRange Range) -> TCellCommit {
    return [Get, Set, Range](int Col, int Row, const QString& Text, QString& Why) {
      const std::optional<double> value = Number(Text);
      if (!value) {
        Why = NotANumber(Text);
        return false;
      }
      // Only a value that differs from the engine's is written, so retyping the shown value is
      // accepted without a write.
      if (*value != Get(Col, Row)) Set(Col, Row, *value);
      // The read-back decides. If the engine kept another value, for example 3 after 5 was typed,
      // the text is refused with the range the engine reports for that row.
      if (*value == Get(Col, Row)) return true;
      Why = OutOfRange(Text, Range(Row));
      return false;
    };
  };
  // The coefficients take any number.
  const TRange anyNumber = [](int) { return std::nullopt; };
  // Row 0 holds the heads, so row r shows working limit r-1.
  TGet limit = [this](int, int Row) { return engine_.GetAlarmCom(Row - 1); };
  auto* limits = new EngineGridModel(
      {"Параметр", "Знач."}, list(limitCaptions, 22), [limit](int Col, int Row) { return G12(limit(Col, Row)); },
      realCommit(limit, [this](int, int Row, double Value) { engine_.SetAlarmCom(Row - 1, Value); },
                 [this](int Row) { return engine_.AlarmComAccepted(Row - 1); }),
      mayEdit, this);
  // Column 1 is instrument A and column 2 is B; row r is that instrument's coefficient r-1.
  TGet dns = [this](int Col, int Row) { return engine_.GetKoefDns(Col - 1, Row - 1); };
  auto* dnsModel = new EngineGridModel(
      {"Коэф.", "Плотн.A", "Плотн.B"}, {"K0", "K1", "K2", "K18", "K19", "K20A", "K20B", "K21A", "K21B"},
      [dns](int Col, int Row) { return G12(dns(Col, Row)); },
      realCommit(dns, [this](int Col, int Row, double Value) { engine_.SetKoefDns(Col - 1, Row - 1, Value); },
                 anyNumber),
      mayEdit, this);
  TGet vsk = [this](int Col, int Row) { return engine_.GetKoefVsk(Col - 1, Row - 1); };
  auto* vskModel = new EngineGridModel(
      {"Коэф.", "Виск.A", "Виск.B"}, {"V0", "V1", "V2"}, [vsk](int Col, int Row) { return G12(vsk(Col, Row)); },
      realCommit(vsk, [this](int Col, int Row, double Value) { engine_.SetKoefVsk(Col - 1, Row - 1, Value); },
                 anyNumber),
      mayEdit, this);
  // Each grid fits this many rows to its height and shares its width by these percents.
  CfgGrid = NewGrid(CfgModel, 11, {75, 25});
  RabPredGrid = NewGrid(limits, 11, {75, 25});
  CstPltGrid = NewGrid(dnsModel, 10, {20, 40, 40});
  CstVskGrid = NewGrid(vskModel, 4, {20, 40, 40});
}

void ConstPage::BuildLineGrids() {
  auto mayEdit = [this] { return May(TRight::EditConstants); };
  // Row 0 holds the heads and rows 1..4 the four ranges. Columns 0 and 1 are a range's F/nu
  // borders and columns 2..4 its A, B and C; the texts reach the stored coefficients only through
  // StoreTable.
  KoefModel = new EditCellsModel(
      {"Fnumin", "Fnumax", "    A", "    B", "    C"}, 5,
      [this](int Col, int Row, const QString& Text, QString& Why) { return CommitKoef(Col, Row, Text, Why); },
      mayEdit, this);
  // Row 0 holds the heads, then 20 rows of two points each, 40 in all, in the layout of kPoints.
  PntModel = new EditCellsModel(
      {"  Fnu", "    K", "  Fnu", "    K"}, 21,
      [this](int Col, int Row, const QString& Text, QString& Why) { return CommitPoint(Col, Row, Text, Why); },
      mayEdit, this);
  KoefTprGrid = NewGrid(KoefModel, 5, {20, 20, 20, 20, 20});
  KoefTprGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Every range shows: the page scrolls rather than the grid.
  KoefTprGrid->SetMinShownRows(5);
  PntTprGrid = NewGrid(PntModel, 9, {25, 25, 25, 25});
}

QWidget* ConstPage::BuildGrids() {
  BuildConstGrids();
  BuildLineGrids();
  for (TNewStrGrid* grid : {CfgGrid, RabPredGrid, CstPltGrid, CstVskGrid, KoefTprGrid, PntTprGrid}) {
    // A cell is selected, and so may be typed into, only under the rights of the constants.
    grid->OnSelectCell = [this](int, int) { return May(TRight::EditConstants); };
    // Each grid model's Refused and Accepted are relayed as the page's signals of the same names.
    connect(grid->Model(), &TGridModel::Refused, this, &ConstPage::Refused);
    connect(grid->Model(), &TGridModel::Accepted, this, &ConstPage::Accepted);
  }
  CstPageControl = new QTabWidget;
  CstPageControl->addTab(CfgGrid, "Конфигурация СИКН");
  CstPageControl->addTab(RabPredGrid, "Рабочие пределы");
  CstPageControl->addTab(CstPltGrid, "Константы плотномеров");
  CstPageControl->addTab(CstVskGrid, "Константы вискозиметров");
  // Every tab's caption in full, in the font it has.
  CstPageControl->setUsesScrollButtons(false);
  return CstPageControl;
}

QWidget* ConstPage::BuildLinePanel() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);

  NomerLinUpDown = new QSpinBox;
  NomerLinUpDown->setRange(1, 13);
  NomerLinPanel = NewPanel("1");
  ZavNomerTprEdit = new QLineEdit;
  DiamTprEdit = new QLineEdit;
  QmaxTprEdit = new QLineEdit;
  KdTprPanel = NewPanel("");
  VidTprUpDown = new QSpinBox;
  // Positions 0 and 1, which ShowLineData labels Т and О in VidTprPanel.
  VidTprUpDown->setRange(0, 1);
  VidTprPanel = NewPanel("Т");
  cbDatchTempTpr = new QCheckBox("Темп.");
  cbDatchDavlTpr = new QCheckBox("Давл.");
  auto* line = new QGridLayout;
  line->addWidget(new QLabel("Измер. линия "), 0, 0);
  line->addWidget(NomerLinPanel, 0, 1);
  line->addWidget(NomerLinUpDown, 0, 2);
  line->addWidget(new QLabel(" Зав.№ "), 0, 3);
  line->addWidget(ZavNomerTprEdit, 0, 4);
  line->addWidget(new QLabel(" Ду "), 0, 5);
  line->addWidget(DiamTprEdit, 0, 6);
  line->addWidget(new QLabel(" Qmax "), 1, 0);
  line->addWidget(QmaxTprEdit, 1, 1, 1, 2);
  line->addWidget(new QLabel(" Кд "), 1, 3);
  line->addWidget(KdTprPanel, 1, 4);
  line->addWidget(new QLabel(" Вид "), 1, 5);
  auto* kind = new QHBoxLayout;
  kind->addWidget(VidTprPanel, 1);
  kind->addWidget(VidTprUpDown);
  line->addLayout(kind, 1, 6);
  auto* sensors = new QHBoxLayout;
  sensors->addWidget(cbDatchTempTpr);
  sensors->addWidget(cbDatchDavlTpr);
  sensors->addStretch();
  line->addLayout(sensors, 2, 0, 1, 7);
  column->addLayout(line);

  auto* koef = new QWidget;
  auto* koefColumn = new QVBoxLayout(koef);
  koefColumn->addWidget(KoefTprGrid, 1);
  auto* errors = new QHBoxLayout;
  // One error panel per range, filled from coefficient 5 in ShowKoefTpr.
  for (int range = 0; range < 4; ++range) {
    TprPdPanels[range] = NewPanel("");
    errors->addWidget(new QLabel(QString("%1 п/д").arg(range + 1)));
    errors->addWidget(TprPdPanels[range], 1);
  }
  koefColumn->addLayout(errors);
  TprPageControl = new QTabWidget;
  TprPageControl->setUsesScrollButtons(false);
  TprPageControl->addTab(koef, "Погрешности и коэффициенты уравнений");
  TprPageControl->addTab(PntTprGrid, "Точки поверки расходомера");
  column->addWidget(TprPageControl, 1);

  TprKoefCombo = new QComboBox;
  TprKoefButton = new QPushButton("Исполнить");
  auto* command = new QHBoxLayout;
  command->addWidget(new QLabel("Команда"));
  command->addWidget(TprKoefCombo, 1);
  command->addWidget(TprKoefButton);
  column->addLayout(command);

  // Changing the line reloads every line control from the engine, so unsaved grid texts for the
  // previous line are replaced.
  connect(NomerLinUpDown, &QSpinBox::valueChanged, this, &ConstPage::NomerLinUpDownClick);
  connect(VidTprUpDown, &QSpinBox::valueChanged, this, &ConstPage::VidTprUpDownClick);
  // Only the operator's clicks act on all lines, not the boxes shown for a line.
  connect(cbDatchTempTpr, &QCheckBox::clicked, this, [this](bool on) { SensorBoxClick(3, on); });
  connect(cbDatchDavlTpr, &QCheckBox::clicked, this, [this](bool on) { SensorBoxClick(4, on); });
  // The command list depends on the tab, so FillKoefCombo refills it on each tab change.
  connect(TprPageControl, &QTabWidget::currentChanged, this, &ConstPage::FillKoefCombo);
  connect(TprKoefButton, &QPushButton::clicked, this, &ConstPage::TprKoefButtonClick);
  // Only Enter commits the typed text, through CommitEdit.
  for (QLineEdit* edit : {ZavNomerTprEdit, DiamTprEdit, QmaxTprEdit})
    connect(edit, &QLineEdit::returnPressed, this, [this, edit] { CommitEdit(edit); });
  return box;
}

QWidget* ConstPage::BuildStationPanel() {
  auto* box = new QWidget;
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  NomerQenEdit = new QLineEdit;
  PlotnomerUpDown = NewUpDown();
  PlotnomerPanel = NewPanel("A");
  ViskozimetrUpDown = NewUpDown();
  ViskozimetrPanel = NewPanel("A");
  ProbUpDown = NewUpDown();
  ProbPanel = NewPanel("A");
  SledSmenEdit = new QLineEdit;
  TekSmenEdit = new QLineEdit;
  rgProba = new QGroupBox("Отбор пробы");
  auto* proba = new QHBoxLayout(rgProba);
  proba->addWidget(new QRadioButton("Смена"));
  proba->addWidget(new QRadioButton("Партия"));
  rgProba->setEnabled(false);
  PartyEdit = new QLineEdit;
  PartyEdit->setEnabled(false);
  SaveAllButton = new QPushButton("Сохранить");

  // Each leader takes three columns (caption, panel, up-down); for example i = 1, the viscometer,
  // fills columns 5 to 7.
  const struct {
    const char* caption;
    QWidget* panel;
    QSpinBox* upDown;
  } leaders[] = {{"Ведущ.плотн.", PlotnomerPanel, PlotnomerUpDown},
                 {"Ведущ.виск.", ViskozimetrPanel, ViskozimetrUpDown},
                 {"Ведущ.проб.", ProbPanel, ProbUpDown}};
  grid->addWidget(new QLabel("СИКН № "), 0, 0);
  grid->addWidget(NomerQenEdit, 0, 1);
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(new QLabel(leaders[i].caption), 0, 2 + 3 * i);
    grid->addWidget(leaders[i].panel, 0, 3 + 3 * i);
    grid->addWidget(leaders[i].upDown, 0, 4 + 3 * i);
  }
  grid->addWidget(SaveAllButton, 0, 11);
  grid->addWidget(new QLabel("След.смена"), 1, 0);
  grid->addWidget(SledSmenEdit, 1, 1);
  grid->addWidget(new QLabel("Текущ.смена"), 1, 2);
  grid->addWidget(TekSmenEdit, 1, 3, 1, 2);
  grid->addWidget(rgProba, 1, 5, 1, 3);
  grid->addWidget(new QLabel("Начало парт."), 1, 8);
  grid->addWidget(PartyEdit, 1, 9, 1, 2);
  // Column 12, right of SaveAllButton, takes the spare width so the controls stay packed to the
  // left.
  grid->setColumnStretch(12, 1);

  // Each up-down writes the engine item given here; ShowLeader reads items 22 and 23 back, and
  // Refresh reads item 26.
  connect(PlotnomerUpDown, &QSpinBox::valueChanged, this,
          [this] { LeaderUpDownClick(PlotnomerUpDown, PlotnomerPanel, 22); });
  connect(ViskozimetrUpDown, &QSpinBox::valueChanged, this,
          [this] { LeaderUpDownClick(ViskozimetrUpDown, ViskozimetrPanel, 23); });
  connect(ProbUpDown, &QSpinBox::valueChanged, this, [this] { LeaderUpDownClick(ProbUpDown, ProbPanel, 26); });
  connect(SaveAllButton, &QPushButton::clicked, this, &ConstPage::SaveAllButtonClick);
  for (QLineEdit* edit : {NomerQenEdit, SledSmenEdit, TekSmenEdit, PartyEdit})
    connect(edit, &QLineEdit::returnPressed, this, [this, edit] { CommitEdit(edit); });
  return box;
}

// ---- Set-up and refresh -------------------------------------------------------------------------

void ConstPage::SetUp(int CntLines) {
  cntLines_ = CntLines;
  {
    // Blocked so that setting 1 fires nothing. NomerLinUpDownClick is then called once directly,
    // which also covers a value that was already 1, when valueChanged would not fire.
    const QSignalBlocker block(NomerLinUpDown);
    NomerLinUpDown->setMaximum(std::max(cntLines_, 1));
    NomerLinUpDown->setValue(1);
  }
  NomerLinUpDownClick(1);
  // Item 0 is the station number, the same item CommitEdit writes for NomerQenEdit.
  NomerQenEdit->setText(QString::number(engine_.GetCstSum(0)));
  ShowSmenPlans();
  // Line 1's sensors, shown without acting on the lines.
  cbDatchTempTpr->setChecked(engine_.GetCstTpr(0, 3) == 1);
  cbDatchDavlTpr->setChecked(engine_.GetCstTpr(0, 4) == 1);
  FillKoefCombo();
  // The engine-backed grids repaint their cells from the engine; the line grids were already
  // reloaded by NomerLinUpDownClick.
  for (TNewStrGrid* grid : {CfgGrid, RabPredGrid, CstPltGrid, CstVskGrid}) grid->Model()->CellsChanged();
  // Item 13 is the value in CfgGrid's row 13, which CommitCfg also reports after a commit to that
  // row.
  emit SamplesChanged(engine_.GetCstSum(13));
}

void ConstPage::Refresh(int LeadDns, int LeadVsk) {
  // The densitometer and viscometer positions come from the caller; the sampler's comes from
  // engine item 26.
  ShowPosition(PlotnomerUpDown, PlotnomerPanel, LeadDns);
  ShowPosition(ViskozimetrUpDown, ViskozimetrPanel, LeadVsk);
  ShowPosition(ProbUpDown, ProbPanel, engine_.GetCstSum(26));
}

void ConstPage::ShowLeader(int Code) {
  // Any code other than 22 or 23 changes nothing.
  if (Code == 22) ShowPosition(PlotnomerUpDown, PlotnomerPanel, engine_.GetCstSum(22));
  if (Code == 23) ShowPosition(ViskozimetrUpDown, ViskozimetrPanel, engine_.GetCstSum(23));
}

void ConstPage::ShowSmenPlans() {
  // Item 0 is the next shift's plan and item 1 the current shift's, both shown as whole numbers.
  SledSmenEdit->setText(Fixed(engine_.GetCstPrb(0), 0));
  TekSmenEdit->setText(Fixed(engine_.GetCstPrb(1), 0));
}

void ConstPage::ShowKdTpr(int Line) { KdTprPanel->setText(Fixed(engine_.GetKdTpr(Line), 2)); }

void ConstPage::ShowKoefTpr(bool WorkingCopy) {
  for (int range = 0; range < 4; ++range) {
    // WorkingCopy shows the engine's working copy, otherwise the selected line's stored
    // coefficients. Indexes 0..4 fill the range's row, and index 5 fills its error panel.
    auto coef = [&](int c) {
      return WorkingCopy ? engine_.GetCopyAbc(range, c) : engine_.GetKoefTpr(selLine_, range, c);
    };
    for (int c = 0; c < 5; ++c) KoefModel->SetCell(c, range + 1, Fixed(coef(c), 3));
    TprPdPanels[range]->setText(Fixed(coef(5), 3));
  }
}

void ConstPage::LoadPoints() {
  // Replaces every point's text with the engine's stored value for the selected line, so edits not
  // yet stored are dropped.
  for (int point = 0; point < kPoints; ++point)
    for (int kind = 0; kind < 2; ++kind)
      PntModel->SetCell(2 * (point % 2) + kind, point / 2 + 1, Fixed(engine_.GetPointTpr(selLine_, kind, point), 3));
}

void ConstPage::FillKoefCombo() {
  // The item order must match the switches in TprKoefButtonClick, which act on the index alone.
  TprKoefCombo->clear();
  if (TprPageControl->currentIndex() == 0)
    TprKoefCombo->addItems({"Авт. разб. диап.", "Отменить", "Запомнить", "Счит. данные", "Руч. разб. диап."});
  else
    TprKoefCombo->addItems({"Удал. точку", "Отменить", "Запомнить", "Счит. данные"});
  TprKoefCombo->setCurrentIndex(0);
}

void ConstPage::ShowLineData() {
  ZavNomerTprEdit->setText(QString::number(engine_.GetCstTpr(selLine_, 0)));
  DiamTprEdit->setText(QString::number(engine_.GetCstTpr(selLine_, 1)));
  {
    // Blocked so that showing the engine's kind does not run VidTprUpDownClick and write it back.
    const QSignalBlocker block(VidTprUpDown);
    VidTprUpDown->setValue(engine_.GetCstTpr(selLine_, 2));
  }
  // Labelled from the up-down's value, already clamped to 0..1, not from the engine's raw item.
  VidTprPanel->setText(VidTprUpDown->value() == 0 ? "Т" : "О");
  QmaxTprEdit->setText(Fixed(engine_.GetAlarmTpr(selLine_, 0), 0));
}

void ConstPage::NomerLinUpDownClick(int Position) {
  NomerLinUpDown->setMaximum(std::max(cntLines_, 1));
  // selLine_ is set first because ShowKdTpr, ShowKoefTpr, LoadPoints and ShowLineData below all
  // read it.
  selLine_ = Position - 1;
  ShowKdTpr(selLine_);
  ShowKoefTpr(false);
  LoadPoints();
  NomerLinPanel->setText(QString::number(Position));
  ShowLineData();
}

// ---- Rights -------------------------------------------------------------------------------------

void ConstPage::ApplyRights(const TRights& Rights, const QColor& EditColor, const QColor& ViewColor) {
  // Only Granted makes the grids editable; any other grant, Unchanged included, leaves them
  // view-only.
  const bool grids = Grant(Rights, TControls::ConstGrids) == TGrant::Granted;
  for (TNewStrGrid* grid : {CfgGrid, RabPredGrid, CstPltGrid, CstVskGrid, KoefTprGrid, PntTprGrid}) {
    const QColor colour = grids ? EditColor : ViewColor;
    grid->SetFontColor(colour);
    grid->SetSelectColor(colour);
    grid->SetOptions(grids ? TGridOptions{goEditing} : TGridOptions{0});
  }

  const bool save = Grant(Rights, TControls::SaveAndCurrentShift) == TGrant::Granted;
  ShowEditable(TekSmenEdit, save, EditColor);
  SaveAllButton->setEnabled(save);

  // Here and for the line data, Unchanged leaves the controls as they were; the other grants
  // decide editable or not.
  if (const TGrant station = Grant(Rights, TControls::StationNumber); station != TGrant::Unchanged)
    ShowEditable(NomerQenEdit, station == TGrant::Granted, EditColor);

  if (const TGrant line = Grant(Rights, TControls::LineData); line != TGrant::Unchanged) {
    const bool granted = line == TGrant::Granted;
    for (QLineEdit* edit : {ZavNomerTprEdit, DiamTprEdit, QmaxTprEdit}) ShowEditable(edit, granted, EditColor);
    // VidTprPanel and the command combo only change colour; the button is what gets disabled.
    SetTextColor(VidTprPanel, granted ? EditColor : QColor(Qt::black));
    SetTextColor(TprKoefCombo, granted ? EditColor : QColor(Qt::black));
    TprKoefButton->setEnabled(granted);
  }
  // The sensor boxes act on the constants: they follow those rights, not the line data's.
  const bool sensors = Allows(Rights, TRight::EditConstants);
  cbDatchTempTpr->setEnabled(sensors);
  cbDatchDavlTpr->setEnabled(sensors);

  // The leader panels only change colour; LeaderUpDownClick checks the rights itself on each
  // change.
  const bool leaders = Grant(Rights, TControls::Leaders) == TGrant::Granted;
  for (QLabel* panel : {PlotnomerPanel, ViskozimetrPanel, ProbPanel})
    SetTextColor(panel, leaders ? EditColor : QColor(Qt::black));
}

// ---- Commits --------------------------------------------------------------------------------------

bool ConstPage::CommitCfg(int Row, const QString& Text, QString& Why) {
  // Must equal cfgItem in BuildConstGrids: rows 1..15 are items 1..15, rows 16..18 are items
  // 19..21, and row 19 is item 25. For example, row 17 writes item 20.
  const int item = Row <= 15 ? Row : Row <= 18 ? Row + 3 : Row + 6;
  const std::optional<int32_t> value = Integer(Text);
  // The text of a cell that was not an integer is never written.
  if (!value || *value == kNotAnInteger) {
    // The integer check here and the sentinel check above share this one message.
    Why = NotANumber(Text);
    return false;
  }
  // Written only when it differs, so an unchanged value is accepted without a write.
  if (*value != engine_.GetCstSum(item)) engine_.SetCstSum(item, *value);
  // For row 1, the engine's line count, not the typed text, is compared with cntLines_; a change
  // limits the line up-down and emits LinesChanged.
  if (Row == 1 && engine_.GetCntTpr() != cntLines_) {
    cntLines_ = engine_.GetCntTpr();
    NomerLinUpDown->setMaximum(std::max(cntLines_, 1));
    emit LinesChanged();
  }
  if (Row == 13) emit SamplesChanged(engine_.GetCstSum(13));
  // Read back: if the engine kept another value, the text was outside its range.
  if (*value == engine_.GetCstSum(item)) return true;
  Why = OutOfRange(Text, engine_.CstSumAccepted(item));
  return false;
}

bool ConstPage::CommitKoef(int Col, int Row, const QString& Text, QString& Why) {
  // Without PrlOk the text is refused with no reason, so Committed emits nothing.
  if (!Rights().PrlOk) return false;
  const std::optional<double> value = Number(Text);
  if (!value) {
    Why = NotANumber(Text);
    return false;
  }
  const double v = *value;
  const QString shown = G12(v);
  // Only the working copy changes here; the stored coefficients change in StoreTable. The cell
  // shows the typed value, not a read-back.
  engine_.SetCopyAbc(Row - 1, Col, v);
  KoefModel->SetCell(Col, Row, shown);
  // The ranges stay joined: a range's lower border is the upper border of
  // the range before it, in the grid, the working copy and the manual borders.
  if (Col == 0 && Row >= 2) {
    // Typing 50 as range 3's F/nu minimum (row 3, column 0) also makes range 2's maximum (row 2,
    // column 1) 50, along with working-copy item (1, 1) and manual border 1.
    KoefModel->SetCell(1, Row - 1, shown);
    engine_.SetCopyAbc(Row - 2, 1, v);
    engine_.SetRuchAbc(Row - 2, v);
  }
  if (Col == 1 && Row <= 3) {
    // The mirror case: range r's maximum sets range r+1's minimum; range 4's maximum, in row 4,
    // has no next range.
    KoefModel->SetCell(0, Row + 1, shown);
    engine_.SetCopyAbc(Row, 0, v);
    engine_.SetRuchAbc(Row - 1, v);
  }
  return true;
}

bool ConstPage::CommitPoint(int Col, int Row, const QString& Text, QString& Why) {
  if (!Rights().PrlOk) return false;
  const std::optional<double> value = Number(Text);
  if (!value) {
    Why = NotANumber(Text);
    return false;
  }
  // Columns 0 and 2 are F/nu (kind 0) and columns 1 and 3 are K (kind 1); for example, column 3 of
  // row 4 is K of point 7.
  const int kind = Col % 2;
  const int point = 2 * (Row - 1) + Col / 2;
  // Only a differing value is written; the cell then shows whatever value the engine keeps.
  if (*value != engine_.GetPointTpr(selLine_, kind, point)) engine_.SetPointTpr(selLine_, kind, point, *value);
  PntModel->SetCell(Col, Row, G12(engine_.GetPointTpr(selLine_, kind, point)));
  return true;
}

void ConstPage::CommitEdit(QLineEdit* Edit) {
  // Each edit: who may change it, whether it takes integers, its value in
  // the engine, and how the value kept is shown.
  struct TSingleEdit {
    bool May;
    bool Integer;
    std::function<double()> Get;
    std::function<void(double)> Set;
    int Decimals;  // -1: "%d"
    TAccepted Range;
  };
  // The line is taken at the time of the Enter, so the getters and setters act on the line
  // selected then.
  const int line = selLine_;
  // Items 0 and 1 of the selected line, for ZavNomerTprEdit and DiamTprEdit: parsed as integers,
  // written as int and shown with no decimals.
  auto cstTpr = [this, line](int Item) {
    return TSingleEdit{May(TRight::EditLineData), true, [this, line, Item] { return engine_.GetCstTpr(line, Item); },
                       [this, line, Item](double v) { engine_.SetCstTpr(line, Item, static_cast<int>(v)); }, -1,
                       engine_.CstTprAccepted(Item)};
  };
  // A shift-plan item: a real value shown with no decimals, under the right passed in.
  auto plan = [this](int Item, bool May) {
    return TSingleEdit{May, false, [this, Item] { return engine_.GetCstPrb(Item); },
                       [this, Item](double v) { engine_.SetCstPrb(Item, v); }, 0, engine_.CstPrbAccepted()};
  };
  TSingleEdit edit;
  if (Edit == NomerQenEdit)
    edit = {May(TRight::EditStationNumber), true, [this] { return engine_.GetCstSum(0); },
            [this](double v) { engine_.SetCstSum(0, static_cast<int>(v)); }, -1, engine_.CstSumAccepted(0)};
  else if (Edit == ZavNomerTprEdit)
    edit = cstTpr(0);
  else if (Edit == DiamTprEdit)
    edit = cstTpr(1);
  else if (Edit == QmaxTprEdit)
    edit = {May(TRight::EditLineData), true, [this, line] { return engine_.GetAlarmTpr(line, 0); },
            [this, line](double v) { engine_.SetAlarmTpr(line, 0, v); }, 0, engine_.AlarmTprAccepted()};
  else if (Edit == TekSmenEdit)
    edit = plan(1, May(TRight::EditLineData));
  else  // the next shift's plan, also by Enter in the batch start
    edit = plan(0, May(TRight::NextShiftPlan));
  // Enter in PartyEdit commits SledSmenEdit's text and rewrites SledSmenEdit, not PartyEdit.
  QLineEdit* shown = Edit == PartyEdit ? SledSmenEdit : Edit;
  const QString text = shown->text();
  // An integer edit accepts only a text that parses as an integer; any other text counts as not a
  // number.
  const std::optional<double> value =
      edit.Integer ? (Integer(text) ? std::optional<double>(*Integer(text)) : std::nullopt) : Number(text);
  // Without the right, nothing is reported and nothing is written.
  if (edit.May && !value) emit Refused(NotANumber(text));
  if (edit.May && value) {
    if (*value != edit.Get()) edit.Set(*value);
    // Accepted only when the engine kept exactly the value typed.
    if (edit.Get() == *value)
      emit Accepted();
    else
      emit Refused(OutOfRange(text, edit.Range));
  }
  // Always rewrites the edit from the engine, so a refused, unparsable or unpermitted text is
  // replaced by the kept value.
  shown->setText(edit.Decimals < 0 ? QString::number(static_cast<int>(edit.Get())) : Fixed(edit.Get(), edit.Decimals));
}

void ConstPage::VidTprUpDownClick(int Position) {
  // Without the right, or with no change, nothing is written; ShowLineData then puts the up-down
  // back to the engine's kind.
  if (May(TRight::EditConstants) && Position != engine_.GetCstTpr(selLine_, 2))
    engine_.SetCstTpr(selLine_, 2, Position);
  ShowLineData();
}

void ConstPage::SensorBoxClick(int Item, bool Checked) {
  // The loop runs over GetCstSum(1), the item CfgGrid's row 1 edits; items 3 and 4 belong to the
  // temperature and pressure boxes.
  if (!May(TRight::EditConstants)) return;
  // The box stands for every line; a line that has it already is left alone.
  for (int line = 0; line < engine_.GetCstSum(1); ++line)
    if (engine_.GetCstTpr(line, Item) != (Checked ? 1 : 0)) engine_.SetCstTpr(line, Item, Checked ? 1 : 0);
}

void ConstPage::LeaderUpDownClick(QSpinBox* UpDown, QLabel* Panel, int Item) {
  const int position = UpDown->value();
  // Under control from the instrument cabinet the module line chooses the leading instruments.
  const bool cabinet = Item != 26 && engine_.GetCstSum(21) == 1;
  if (May(TRight::ChangeLeaders) && !cabinet && position != engine_.GetCstSum(Item))
    engine_.SetCstSum(Item, position);
  // Shown from the engine in either case, so a change not taken springs back without firing this
  // handler again.
  ShowPosition(UpDown, Panel, engine_.GetCstSum(Item));
}

void ConstPage::SaveAllButtonClick() {
  // Without ChangeLeaders the button does nothing.
  if (!May(TRight::ChangeLeaders)) return;
  engine_.SetStrData("SaveConst c:\\Fel\\Qen\\QenConst.bin");
  engine_.SavePrmNames();
}

// ---- Calibration commands ---------------------------------------------------------------------

void ConstPage::TprKoefButtonClick() {
  if (!May(TRight::EditLineData)) return;
  // The combo index alone selects the command, and its meaning depends on the tab, as
  // FillKoefCombo lists them.
  const int item = TprKoefCombo->currentIndex();
  // Item 24 selects the split, 0 for automatic and 1 for manual, and is set before Recalculate
  // reads it.
  auto split = [this](int Manual) {
    if (engine_.GetCstSum(24) != Manual) engine_.SetCstSum(24, Manual);
    Recalculate();
  };
  if (TprPageControl->currentIndex() == 0) {
    switch (item) {
      case 0: split(0); break;
      case 1:
        // Cancel on the first tab: the grid shows the stored coefficients again and the working
        // copy is cleared.
        ShowKoefTpr(false);
        engine_.ClearCopyAbc();
        break;
      case 2: StoreTable(); break;
      case 3: emit SchitData(selLine_); break;
      case 4: split(1); break;
      default: break;
    }
    return;
  }
  switch (item) {
    case 0: DeletePoint(); break;
    // Cancel on the points tab reloads the engine's stored points into the grid.
    case 1: LoadPoints(); break;
    case 2: StorePoints(); break;
    case 3: emit SchitData(selLine_); break;
    default: break;
  }
}

void ConstPage::Recalculate() {
  if (!Rights().PrlOk) return;
  // In manual mode, border b comes from the F/nu minimum in row b+2, column 0, covering ranges 2
  // to 4; a cell that is not a number gives 0.
  if (engine_.GetCstSum(24) == 1)
    for (int border = 0; border < 3; ++border) engine_.SetRuchAbc(border, CellValue(KoefTprGrid, 0, border + 2));
  // After RecalcAbc the working copy, not the stored coefficients, is shown.
  engine_.RecalcAbc(selLine_, true);
  ShowKoefTpr(true);
}

void ConstPage::StoreTable() {
  if (!Rights().PrlOk) return;
  for (int range = 0; range < 4; ++range)
    for (int c = 0; c < 5; ++c) {
      // Every cell, with a non-number read as 0, goes into the working copy and, where it differs,
      // into the selected line's stored coefficients.
      const double value = CellValue(KoefTprGrid, c, range + 1);
      engine_.SetCopyAbc(range, c, value);
      if (value != engine_.GetKoefTpr(selLine_, range, c)) engine_.SetKoefTpr(selLine_, range, c, value);
    }
  ShowKoefTpr(true);
  engine_.SetStrData("SaveStrKoefTpr " + std::to_string(selLine_));
}

void ConstPage::DeletePoint() {
  // Row 0 holds the heads; with no point row selected, nothing is removed.
  if (!Rights().PrlOk || PntTprGrid->Row() < 1) return;
  // The selected cell's point: column 2 of row 3 is point 5, and both columns of a pair select the
  // same point.
  const int removed = 2 * (PntTprGrid->Row() - 1) + PntTprGrid->Col() / 2;
  auto cell = [](int Point, int Kind) { return std::pair(2 * (Point % 2) + Kind, Point / 2 + 1); };
  // Each later point moves back one place and the last becomes 0; only the grid changes until
  // StorePoints.
  for (int point = removed; point < kPoints; ++point)
    for (int kind = 0; kind < 2; ++kind) {
      const auto [col, row] = cell(point, kind);
      const auto [nextCol, nextRow] = cell(point + 1, kind);
      PntModel->SetCell(col, row, point + 1 < kPoints ? PntModel->Cell(nextCol, nextRow) : "0");
    }
}

void ConstPage::StorePoints() {
  if (!Rights().PrlOk) return;
  // The points in use as "F/nu K" texts, sorted as texts.
  QStringList pairs;
  for (int point = 0; point < kPoints; ++point) {
    const int row = point / 2 + 1, col = 2 * (point % 2);
    // Only points whose F/nu exceeds 0.01 are kept, each as its two cell texts joined by a space.
    if (CellValue(PntTprGrid, col, row) > 0.01) pairs << PntModel->Cell(col, row) + " " + PntModel->Cell(col + 1, row);
  }
  // stable_sort keeps equal texts in their grid order, and the comparison ignores case.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  // Written back from the first point on; the pairs after them are emptied,
  // so no point stays twice.
  for (int point = 0; point < kPoints; ++point) {
    const int row = point / 2 + 1, col = 2 * (point % 2);
    const std::string pair = point < pairs.size() ? pairs[point].toStdString() : std::string("0 0");
    // Fields 1 and 2 of each pair's text go back into F/nu and K; points past the last pair get 0
    // and 0.
    PntModel->SetCell(col, row, QString::fromStdString(ExtractFields(pair, 1, 1)));
    PntModel->SetCell(col + 1, row, QString::fromStdString(ExtractFields(pair, 2, 1)));
  }
  // Into the engine, where a value changed; the grid shows what it keeps.
  for (int point = 0; point < kPoints; ++point)
    for (int kind = 0; kind < 2; ++kind) {
      const int row = point / 2 + 1, col = 2 * (point % 2) + kind;
      const double value = CellValue(PntTprGrid, col, row);
      // Cells that are not numbers count as 0 here.
      if (value != engine_.GetPointTpr(selLine_, kind, point)) engine_.SetPointTpr(selLine_, kind, point, value);
      PntModel->SetCell(col, row, G12(engine_.GetPointTpr(selLine_, kind, point)));
    }
  ShowKdTpr(selLine_);
  engine_.UstKdTpr(selLine_);
}

}  // namespace station
