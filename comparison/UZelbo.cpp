/*
 * Runs the comparison window: it builds the settings panel, the chart and the result grid, answers
 * the automation text commands, and turns each incoming block into posted steps. SetStrData only
 * stores the block and posts a refresh event. The parsing, chart, poll count and result table are
 * all updated later from customEvent, and any exception is shown in a message box. Measure holds
 * the running measurement and Results the table; each change to Results is followed by
 * CellsChanged so the grid repaints. Closing, by the window or by the application quitting, is
 * reported to the client once through OnAutoRefresh.
 */
#include "comparison/UZelbo.h"

#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "comparison/SlichTableModel.h"
#include "comparison/UpDownEdit.h"
#include "controls/NewGrids.h"
#include "controls/Scale.h"
#include "engine/TextCommand.h"
#include "engine/WordHelpers.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/StationFiles.h"

namespace {

// The application's title, the caption of its window and message boxes.
const QString kAppTitle = QStringLiteral("Модуль сличения");
// The result tables, "Slich<dd><mm>.tbl", and their folder.
constexpr std::string_view kSlichTable =
    platform::StationFile(platform::TFileHome::Named, "c:\\Fel\\Qen\\Slich\\Arhiv\\Slich####.tbl");
// The folder part of the path, up to the last backslash and not including it.
const std::string kArchiveFolder(kSlichTable.substr(0, kSlichTable.rfind('\\')));
const QStringList kTableFilters = {QStringLiteral("Файл данных сличения (*.tbl)"), QStringLiteral("Все файлы (*)")};

int RoundInt(double value) { return static_cast<int>(platform::RoundHalfEven(value)); }

QFileDialog* NewTableDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& title) {
  auto* dialog = new QFileDialog(parent, title);
  // The toolkit's own dialog on every desktop, with the same behaviour everywhere.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(mode);
  // Saving may name a new file; opening needs one that exists.
  dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // A name typed without a suffix gets ".tbl".
  dialog->setDefaultSuffix(QStringLiteral("tbl"));
  dialog->setNameFilters(kTableFilters);
  return dialog;
}

}  // namespace

// Chart1 gets the system's decimal separator here, before BuildControls puts its chart into a
// view.
TFZelbo::TFZelbo(QWidget* parent) : QWidget(parent), Chart1(platform::SystemDecimalSeparator()) {
  setWindowTitle(kAppTitle);
  resize(1100, 720);
  // The model must exist before BuildControls hands it to the grid.
  tableModel_ = std::make_unique<TSlichTableModel>(Results);
  BuildControls();
  // The form as built is the layout every other size shows in proportion,
  // in fonts no smaller than read well.
  ScaleAll1 = new TScaleAll(this);
  ScaleAll1->MinFontSize = 8;
  ScaleAll1->SetFocusControl(this);
  // A screen smaller than the form gets the window as large as it is.
  resize(size().boundedTo(screen()->availableGeometry().size()));
  // The gauge range depends on the poll-count field built above.
  SetGaugeMax();
  InitTable();
  // An end from outside leaves the event loop without closing the window;
  // the client hears of it all the same, while the hook still reaches it.
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &TFZelbo::SayClosing);
}

TFZelbo::~TFZelbo() {
  // The grid lets go of the model before the model goes.
  Table->SetModel(nullptr);
}

// ---- Building the window ------------------------------------------------------------------------

void TFZelbo::BuildControls() {
  NomerQenEdit = new QLineEdit;
  NomerQenEdit->setReadOnly(true);
  QmaxEdit = new QLineEdit;
  ChisloCiclUpDown = new TUpDownEdit(0, 100, 4);
  SlichTprUpDown = new TUpDownEdit(1, 13, 2);
  PuskButton = new QPushButton(QStringLiteral("ПУСК"));
  Gauge1 = new QProgressBar;
  Gauge1->setOrientation(Qt::Vertical);
  Gauge1->setTextVisible(false);
  Gauge1->setValue(0);

  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("СИКН №"), NomerQenEdit);
  fields->addRow(QStringLiteral("Qmax ТПР"), QmaxEdit);
  fields->addRow(QStringLiteral("Число опросов"), ChisloCiclUpDown);
  fields->addRow(QStringLiteral("Сличаемый ТПР"), SlichTprUpDown);
  auto* start = new QVBoxLayout;
  start->addLayout(fields);
  start->addWidget(PuskButton);
  start->addStretch();
  auto* settings = new QHBoxLayout;
  settings->addLayout(start);
  settings->addWidget(Gauge1);

  auto* upper = new QHBoxLayout;
  upper->addLayout(settings);
  upper->addWidget(BuildChartPanel(), 1);
  auto* form = new QVBoxLayout(this);
  form->addLayout(upper, 2);
  form->addWidget(BuildTablePanel(), 3);

  connect(PuskButton, &QPushButton::clicked, this, &TFZelbo::PuskButtonClick);
  // Choosing a line tells the client at once with kLineChosen; the client can read the number with
  // GetNumSlichTpr.
  connect(SlichTprUpDown, &TUpDownEdit::Clicked, this, [this] { DoAutoRefresh(kLineChosen); });
  connect(ChisloCiclUpDown, &TUpDownEdit::Clicked, this, &TFZelbo::SetGaugeMax);
  // The operator's maximum flow holds until the next constants block.
  connect(QmaxEdit, &QLineEdit::editingFinished, this, [this] {
    // Text that is no number reads as 0, which makes the chart fall back to m³/h.
    Qmax = StrToFloatWithDefault(QmaxEdit->text().toStdString(), 0);
    ShowChart();
  });
}

QWidget* TFZelbo::BuildChartPanel() {
  ChartView = new QChartView(Chart1.Chart());
  ChartView->setRenderHint(QPainter::Antialiasing);
  ChartView->setMinimumSize(480, 240);
  D3Button = new QPushButton(QStringLiteral("3D"));
  LegendButton = new QPushButton(QStringLiteral("Метки"));
  CheckBox1 = new QCheckBox(QStringLiteral("Расх., %"));

  auto* panel = new QWidget;
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(D3Button);
  buttons->addWidget(LegendButton);
  buttons->addWidget(CheckBox1);
  buttons->addStretch();
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(ChartView, 1);
  column->addLayout(buttons);

  connect(D3Button, &QPushButton::clicked, this, [this] { Chart1.Set3D(!Chart1.Is3D()); });
  connect(LegendButton, &QPushButton::clicked, this, [this] { Chart1.SetLegendShown(!Chart1.LegendShown()); });
  connect(CheckBox1, &QCheckBox::toggled, this, &TFZelbo::ShowChart);
  return panel;
}

QWidget* TFZelbo::BuildTablePanel() {
  Table = new TNewStrGrid;
  Table->SetModel(tableModel_.get());
  // The row heights and column widths follow the grid's size through TableResize.
  Table->OnResize = [this](QObject*) { TableResize(); };
  Table->setMinimumSize(560, 300);
  UdalButton = new QPushButton(QStringLiteral("Удалить"));
  OtmenButton = new QPushButton(QStringLiteral("Отменить"));
  SortButton = new QPushButton(QStringLiteral("Сортиров."));
  ZapomnButton = new QPushButton(QStringLiteral("Запомнить"));
  LoadButton = new QPushButton(QStringLiteral("Загрузить"));

  auto* panel = new QWidget;
  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {UdalButton, OtmenButton, SortButton, ZapomnButton, LoadButton})
    buttons->addWidget(button);
  buttons->addStretch();
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(Table, 1);
  row->addLayout(buttons);

  connect(UdalButton, &QPushButton::clicked, this, &TFZelbo::UdalButtonClick);
  connect(OtmenButton, &QPushButton::clicked, this, &TFZelbo::OtmenButtonClick);
  connect(SortButton, &QPushButton::clicked, this, &TFZelbo::SortButtonClick);
  connect(ZapomnButton, &QPushButton::clicked, this, &TFZelbo::ZapomnButtonClick);
  connect(LoadButton, &QPushButton::clicked, this, &TFZelbo::LoadButtonClick);
  return panel;
}

// The grid shows about 11 rows and 6 columns of its size, however large.
void TFZelbo::TableResize() {
  const int minimum = Table->fontMetrics().height() + 4;
  // For example, a grid 357 high gives rows of (357-27)/11 = 30.
  Table->SetDefaultRowHeight(std::max(RoundInt((Table->height() - 27) / 11.0), minimum));
  // For example, a grid 626 wide gives columns of (626-26)/6 = 100 each, never narrower than a
  // row's minimum.
  const int width = std::max(RoundInt((Table->width() - 26) / 6.0), minimum);
  for (int col = 0; col < TSlichTable::kCols; ++col) Table->SetColWidth(col, width);
}

// ---- Automation ----------------------------------------------------------------------------------

std::string TFZelbo::GetStrData(const std::string& Command) {
  // Only the first field is the command; any other command gets empty text.
  if (SameWord(ExtractFields(Command, 1, 1), "GetNumSlichTpr")) return std::to_string(SlichTprUpDown->value());
  return {};
}

std::string TFZelbo::SetStrData(const std::string& Command) {
  const std::string word = ExtractFields(Command, 1, 1);
  if (SameWord(word, "SetCstForSlich")) {
    CstList.SetText(ExtractFields(Command, 2, 1));
    // "1" is answered at once; the constants are applied later, when the posted step runs.
    PostRefresh(kRefreshStep, 1);
    return "1";
  }
  if (SameWord(word, "SetDataForSlich")) {
    DataList.SetText(ExtractFields(Command, 2, 1));
    // The block is only stored here; RefreshStep posts its processing in turn.
    PostRefresh(kRefreshStep, 2);
    return "1";
  }
  return {};
}

void TFZelbo::DoAutoRefresh(int Code) { OnAutoRefresh.Fire(Code); }

// ---- Posted steps --------------------------------------------------------------------------------

void TFZelbo::PostRefresh(int Code, int Param) { QCoreApplication::postEvent(this, new TZelboRefreshEvent(Code, Param)); }

void TFZelbo::customEvent(QEvent* event) {
  // Any other custom event is ignored.
  if (event->type() != TZelboRefreshEvent::WM_ZELBO_REFRESH) return;
  const auto* message = static_cast<const TZelboRefreshEvent*>(event);
  try {
    WmZelboRefresh(message->Code, message->Param);
  } catch (const std::exception& e) {
    ShowMessage(QString::fromStdString(e.what()));
  }
}

void TFZelbo::WmZelboRefresh(int Code, int Param) {
  if (Code == kProcessData) ProcessData();
  if (Code == kRefreshStep) RefreshStep(Param);
}

void TFZelbo::RefreshStep(int Step) {
  switch (Step) {
    case 0: InitTable(); break;
    case 1: ApplyCst(); break;
    // The data block is worked off two messages after it arrived.
    case 2: PostRefresh(kProcessData, 0); break;
    default: break;
  }
}

// ---- Steps ------------------------------------------------------------------------------------------

void TFZelbo::InitTable() {
  Results.InitTable();
  tableModel_->CellsChanged();
}

void TFZelbo::ApplyCst() {
  const std::optional<TSlichCst> cst = ReadCstBlock(CstList);
  // A block without its header or end line leaves every field as it was.
  if (!cst) return;
  NomerQenEdit->setText(QString::fromStdString(cst->Station));
  // At least one line may be chosen, whatever the block says.
  if (cst->Lines) SlichTprUpDown->setMaximum(std::max(*cst->Lines, SlichTprUpDown->minimum()));
  if (cst->Qmax) QmaxEdit->setText(QString::fromStdString(*cst->Qmax));
  // Read back from the field, so the operator's value stays when the block carries no Qmax.
  Qmax = StrToFloatWithDefault(QmaxEdit->text().toStdString(), 0);
  SetGaugeMax();
}

void TFZelbo::ProcessData() {
  // A data block without its header or end line is dropped whole, leaving the chart and the polls
  // as they were.
  if (!Measure.ReadDataBlock(DataList)) return;
  ShowFlows();
  // Outside a measurement the chart still follows every block, but no poll counts.
  if (!Measure.Measuring) return;
  const bool finished = Measure.AddPoll(ChisloCiclUpDown->value());
  Gauge1->setValue(std::min(Measure.PollCount, Gauge1->maximum()));
  if (finished) PutResult();
}

void TFZelbo::PutResult() {
  // Column 0 here means every result column is taken.
  const int col = Results.FirstEmptyColumn();
  if (col > 0) {
    const auto rows = Measure.ResultColumn(SlichTprUpDown->value(), platform::SystemDecimalSeparator());
    Results.PutResult(col, rows);
    tableModel_->CellsChanged();
  } else {
    ShowMessage(QStringLiteral("Таблица результатов заполнена: результат измерения не записан."));
  }
  // The measurement ends even when its result found no column, so the next ПУСК starts new means.
  Measure.Finish();
  // EndTime is the series' end stamp written by SaveTable.
  EndTime = Clock();
}

void TFZelbo::ShowFlows() {
  const auto& v = Measure.Values;
  Chart1.ShowFlows(v[TSlichMeasure::kFlowC].Cur, v[TSlichMeasure::kFlowW].Cur, CheckBox1->isChecked(), Qmax);
}

void TFZelbo::ShowChart() {
  // Before the first data block there are no bars to redraw.
  if (Chart1.BarCount() == 0) Chart1.ShowTitle(CheckBox1->isChecked() && Qmax > 0);
  else ShowFlows();
}

void TFZelbo::SetGaugeMax() {
  // A bar whose range is empty would show "busy"; 0 polls end at the first.
  Gauge1->setMaximum(std::max(ChisloCiclUpDown->value(), 1));
}

void TFZelbo::ShowMessage(const QString& Text) {
  auto* box = new QMessageBox(QMessageBox::NoIcon, kAppTitle, Text, QMessageBox::Ok, this);
  // The box deletes itself when closed. open() does not block, so posted steps keep running while
  // it shows.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

// ---- Buttons ---------------------------------------------------------------------------------------

void TFZelbo::PuskButtonClick() {
  // A running measurement may be started again even with a full table; a new one is refused when
  // no column is free.
  if (!Measure.Measuring && Results.FirstEmptyColumn() == 0) {
    ShowMessage(QStringLiteral("Таблица результатов заполнена: сохраните её и удалите столбцы."));
    return;
  }
  Measure.Start();
  // Starting again does not reset PollCount, so polls already taken still count. The gauge shows 0
  // only until the next poll.
  Gauge1->setValue(0);
  // StartTime marks the first ПУСК of a series; later starts in the same series keep it.
  if (!SeriesOpen) {
    StartTime = Clock();
    SeriesOpen = true;
  }
}

void TFZelbo::UdalButtonClick() {
  // Col() is the grid's current column; DeleteColumn ignores 0, the label column.
  Results.DeleteColumn(Table->Col());
  tableModel_->CellsChanged();
}

void TFZelbo::OtmenButtonClick() {
  // An empty undo list needs no message; the grid repaints in every case.
  if (Results.Undo() == TSlichTable::UndoResult::TableFull)
    ShowMessage(QStringLiteral("Таблица результатов заполнена: столбец не восстановлен."));
  tableModel_->CellsChanged();
}

void TFZelbo::SortButtonClick() {
  Results.Sort();
  tableModel_->CellsChanged();
}

void TFZelbo::ZapomnButtonClick() {
  // The next "ПУСК" starts a new series, whether the table is saved or not.
  SeriesOpen = false;
  // Made when first used, not with the window: it loads the file system's icons and image plugins.
  if (SaveDialog1 == nullptr) {
    SaveDialog1 = NewTableDialog(this, QFileDialog::AcceptSave, QStringLiteral("Сохранение результатов сличения"));
    connect(SaveDialog1, &QFileDialog::fileSelected, this, &TFZelbo::SaveTable);
  }
  // The archive folder is created when missing, so the dialog opens in it.
  const std::string folder = platform::MapPath(kArchiveFolder);
  platform::ForceDirectories(folder);
  SaveDialog1->setDirectory(QString::fromStdString(folder));
  const std::string_view name = kSlichTable.substr(kSlichTable.rfind('\\') + 1);
  // The name's #### take the clock's day and then its month.
  SaveDialog1->selectFile(QString::fromStdString(platform::FillName(name, platform::FormatDateTime("ddmm", Clock()))));
  SaveDialog1->open();
}

void TFZelbo::LoadButtonClick() {
  if (OpenDialog1 == nullptr) {
    OpenDialog1 = NewTableDialog(this, QFileDialog::AcceptOpen, QStringLiteral("Загрузка файла с таблицей данных"));
    connect(OpenDialog1, &QFileDialog::fileSelected, this, &TFZelbo::LoadTable);
  }
  const std::string folder = platform::MapPath(kArchiveFolder);
  // Loading does not create the folder; when it is missing, the dialog keeps its own start folder.
  if (platform::DirectoryExists(folder)) OpenDialog1->setDirectory(QString::fromStdString(folder));
  OpenDialog1->open();
}

void TFZelbo::SaveTable(const QString& FileName) {
  const platform::TStringList lines = Results.SaveLines(NomerQenEdit->text().toStdString(), StartTime, EndTime);
  // A nonzero result from SaveToFile is taken as a failed write.
  if (lines.SaveToFile(FileName.toStdString()) != 0)
    ShowMessage(QStringLiteral("Ошибка записи в файл: ") + FileName);
  else if (const int saved = Results.SavedColumns(); Results.LastResultColumn() > saved)
    ShowMessage(QStringLiteral("Сохранены столбцы 1-%1: столбцы после пустого столбца %2 не записаны.")
                    .arg(saved)
                    .arg(saved + 1));
}

void TFZelbo::LoadTable(const QString& FileName) {
  platform::TStringList lines;
  // A file that cannot be read is passed over without a message, and the table stays as it was.
  if (lines.LoadFromFile(FileName.toStdString()) != 0) return;
  const std::optional<int> last = Results.LoadLines(lines);
  tableModel_->CellsChanged();
  // The cursor goes to the last column read and keeps its row, but never the fixed row 0.
  if (last) Table->SetCurrentCell(*last, std::max(Table->Row(), 1));
}

// ---- Closing ---------------------------------------------------------------------------------------

void TFZelbo::closeEvent(QCloseEvent* event) {
  SayClosing();
  event->accept();
}

void TFZelbo::SayClosing() {
  // Both closeEvent and aboutToQuit call this; the flag makes the client hear kClosing once.
  if (closingSaid_) return;
  closingSaid_ = true;
  DoAutoRefresh(kClosing);
}
