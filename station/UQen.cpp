#include "station/UQen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <exception>
#include <thread>

#include "controls/Colors.h"
#include "controls/PageControl.h"
#include "controls/Scale.h"
#include "engine/FileNames.h"
#include "engine/QenCalcA.h"
#include "exchange/FelLam.h"
#include "modules/link/tp9171.h"
#include "station/ParolCheck.h"
#include "station/pages/ConstPage.h"
#include "station/pages/OperPage.h"
#include "station/pages/PasswordPanel.h"

namespace {

// The application's title, the caption of its message boxes. Not Qt's
// display name, which the desktop would add to the window's own caption.
const QString kAppTitle = QStringLiteral("Модуль СИКН");

// While the line closes, its pauses on the GUI thread (600 ms before the
// closing of each link) keep the event loop running, so that the window
// stays responsive; on any other thread they only wait.
void ServeEventsWhileWaiting(int32_t ms) {
  const QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
  QTimer wake;  // ends the last wait for events at the deadline
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  wake.start(ms);
  while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QWidget* AddPage(QTabWidget* pages, const QString& caption) {
  auto* page = new QWidget;
  pages->addTab(page, caption);
  return page;
}

}  // namespace

TFQen::TFQen(QWidget* parent) : QWidget(parent), EditColor(ToQColor(clNavy)), ViewColor(ToQColor(clBlack)) {
  setWindowTitle(QStringLiteral("Модуль СИКН. Версия 2.53"));
  resize(kDesignSize);

  // The components, as the form holds them.
  QenCalc1 = new TQenCalcA(this);
  QenCalc1->SetCntTek(73);
  QenCalc1->SetCntMin(61);
  QenCalc1->SetCntCh2(37);
  QenCalc1->SetCntChas(73);
  QenCalc1->SetCntSmn(31);
  QenCalc1->SetCntSut(32);
  QenCalc1->SetCntMes(13);
  QenCalc1->OnRefreshData = [this](QObject*, int v) { QenCalc1RefreshData(v); };
  QenCalc1->OnCnstChange = [this](QObject*, int v) { QenCalc1CnstChange(v); };
  QenCalc1->OnSendStrData = [this](QObject*, const std::string& s) { QenCalc1SendStrData(s); };
  // Closed and paused, 1000 ms, in the folder ".\" until StartLam.
  FelLam1 = new TFelLam(this);
  FelLam1->OnAllDataFromLam = [this](QObject*) { FelLam1AllDataFromLam(); };
  FelLam1->OnRefreshData = [this](QObject*, int32_t v) { FelLam1RefreshData(v); };
  // A configuration fault of the module line stops the line and ends the
  // program with exit code 1; the engine saves everything first.
  FelLam1->OnConfigFault = [this](QObject*) { QenCalc1->SaveAllCst(); };
  // A command the engine refused for the path it names, in the exchange log.
  QenCalc1->OnCommandRefused = [this](QObject*, const std::string& s) { FelLam1->LogExchange(s); };
  FelLam1->OnAlarmLine = [this](QObject*, const std::string& s) { QenCalc1->NotifyAlarmLine(s); };
  Timer1 = new QTimer(this);
  Timer1->setInterval(2000);
  BuildPages();
  // No password yet: the pages show the rights withdrawn, as an emptied password leaves them.
  ShowRights();
  AttachScaling();

  // Creation, in its order.
  QenCalc1->LoadAllCst();
  StartLam();
  FillModTypes();
  OperSetUp();
  ControlSetUp();
  OperRefresh();
  ControlRefresh();
  SetKeyColumn();
  ConstSetUp();
  ShowLineSettings();
  PageControl1->setCurrentWidget(TabSheet1);
  ReadSettings();
  ShowKdTpr();
  ActivateBars();
  StartSounds();
}

TFQen::~TFQen() {
  QenCalc1->SaveAllCst();
  FelLam1->SaveCfg();
  StopLam();
  DisconnectSiblings();
  WriteSettings();
  FreeWaveReader();
  // Nothing the engine or the closed line does from here on reaches a
  // window half gone.
  QenCalc1->OnRefreshData = nullptr;
  QenCalc1->OnCnstChange = nullptr;
  QenCalc1->OnSendStrData = nullptr;
  QenCalc1->OnCommandRefused = nullptr;
  FelLam1->OnAllDataFromLam = nullptr;
  FelLam1->OnRefreshData = nullptr;
  FelLam1->OnConfigFault = nullptr;
  FelLam1->OnAlarmLine = nullptr;
  // The print dialog goes before the printer it sets up.
  delete RPPrintDialog;
  // The list of the programs beside the station, never placed on its page.
  if (UstCheckListBox->parent() == nullptr) delete UstCheckListBox;
  ParolCheck->OnChecked = nullptr;
}

void TFQen::BuildPages() {
  PageControl1 = new TPageControl;
  TabSheet1 = AddPage(PageControl1, QStringLiteral("Оперативные данные"));
  TabSheet2 = AddPage(PageControl1, QStringLiteral("Данные для контроля"));
  TabSheet3 = AddPage(PageControl1, QStringLiteral("Константы"));

  RPPageControl1 = new TPageControl;
  NakopSheet = AddPage(RPPageControl1, QStringLiteral("Накопленные"));
  MgnSheet = AddPage(RPPageControl1, QStringLiteral("Мгновенные"));
  RPPageControl2 = new TPageControl;
  TrendSheet = AddPage(RPPageControl2, QStringLiteral("Тренды"));
  SoobSheet = AddPage(RPPageControl2, QStringLiteral("Сообщения"));
  ObmenSheet = AddPage(RPPageControl2, QStringLiteral("Обмен"));
  DopSheet = AddPage(RPPageControl2, QStringLiteral("Дополнительные"));
  ZvukSheet = AddPage(RPPageControl2, QStringLiteral("Звуки"));
  // The pages "Данные для контроля" starts on.
  RPPageControl1->setCurrentWidget(MgnSheet);
  RPPageControl2->setCurrentWidget(ZvukSheet);
  // A page out of sight is made when it first comes into sight, before
  // anything else hears of the change.
  for (QTabWidget* pages : {PageControl1, RPPageControl1, RPPageControl2})
    connect(pages, &QTabWidget::currentChanged, this, &TFQen::BuildShownPages);
  auto* control = new QVBoxLayout(TabSheet2);
  control->setContentsMargins(2, 2, 2, 2);
  control->setSpacing(4);
  control->addWidget(RPPageControl1, 1);
  control->addWidget(RPPageControl2, 1);

  BuildPasswordPanel();
  StatusBar = new QStatusBar;
  StatusBar->setSizeGripEnabled(false);
  auto* form = new QVBoxLayout(this);
  form->setContentsMargins(4, 4, 4, 0);
  form->setSpacing(0);
  form->addWidget(PageControl1);
  form->addWidget(StatusBar);
  // The password panel floats above the pages.
  PrlPanel->raise();

  BuildDataPages();
  BuildMonitorPages();
  BuildSiblingList();
  ClearStatusOnPageChange(this);
}

void TFQen::ClearStatusOnPageChange(QWidget* Root) {
  for (QTabWidget* pages : Root->findChildren<QTabWidget*>())
    connect(pages, &QTabWidget::currentChanged, StatusBar, &QStatusBar::clearMessage);
}

void TFQen::AttachScaling() {
  ScaleAll1 = new TScaleAll(this);
  // The pages are out of sight while their controls change.
  ScaleAll1->OnBeforeScale = [this](QObject*) { PageControl1->hide(); };
  ScaleAll1->OnAfterScale = [this](QObject*) { PageControl1->show(); };
  // Fonts go no smaller than reads well; below that the pages take the
  // room as they can, and scroll.
  ScaleAll1->MinFontSize = 8;
  ScaleAll1->SetFocusControl(this);
}

void TFQen::BuildPasswordPanel() {
  ParolButton = new QPushButton(QStringLiteral("Пароль..."));
  HiddenButton = new QPushButton(QStringLiteral("Скрыть"));
  auto* corner = new QWidget;
  auto* buttons = new QHBoxLayout(corner);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addWidget(ParolButton);
  buttons->addWidget(HiddenButton);
  PageControl1->setCornerWidget(corner, Qt::TopRightCorner);
  PrlPanel = new station::PasswordPanel(this);
  ParolCheck = new station::TParolCheck(this);
  ParolCheck->OnChecked = [this](int Code, int Slot) { CheckedParol(Code, Slot); };
  PrlPanel->OnCheck = [this](int Code, const std::string& Text) { CheckParol(Code, Text); };
  PrlPanel->OnChangeParol = [this](int Code, const std::string& Parol) {
    // Not while the instrument cabinet rules.
    if (station::Allows(Rights(), station::TRight::ChangePassword) && QenCalc1->GetCstSum(21) == 0)
      QenCalc1->SetChangeParol(Code, Parol);
  };
  connect(ParolButton, &QPushButton::clicked, this, &TFQen::ParolButtonClick);
  connect(HiddenButton, &QPushButton::clicked, this, &TFQen::HiddenButtonClick);
}

// ---- Automation -------------------------------------------------------------------------------

std::string TFQen::GetStrData(const std::string& Cmd) { return QenCalc1->GetStrData(Cmd); }

std::string TFQen::SetStrData(const std::string& Cmd) { return QenCalc1->SetStrData(Cmd); }

void TFQen::AutomationNotice(const std::string& Line) { QenCalc1->NotifyAlarmLine(Line); }

// ---- Module line ----------------------------------------------------------------------------------

void TFQen::StartLam() {
  platform::TStringList& folders = QenCalc1->ListPathFile();
  if (folders.Empty()) folders.Add("c:\\Fel\\Lam\\CfgQen");
  // The replies are not looked at: a configuration fault ends the program,
  // inside these calls or, for the modules, once the line's worker meets it
  // while it identifies them and the window goes on.
  FelLam1->ExecSet("SetPathCfg " + folders[0]);
  FelLam1->ExecSet("SetMinTime " + std::to_string(QenCalc1->GetCstSum(15) * 1000));
  FelLam1->ExecSet("CmdOpenPribor 1");
  FelLam1->ExecSet("CmdPauze 0");
}

void TFQen::StopLam() {
  Ttp9171::SetWaitHook(ServeEventsWhileWaiting);
  FelLam1->ExecSet("CmdPauze 1");
  FelLam1->ExecSet("CmdOpenPribor 0");
  Ttp9171::SetWaitHook(nullptr);
}

void TFQen::FelLam1AllDataFromLam() { QenCalc1->SetStrOutData(FelLam1->ExecGet("GetStrOutData")); }

void TFQen::FelLam1RefreshData(int v) { ShowLamExchange(v); }

void TFQen::QenCalc1SendStrData(const std::string& s) { FelLam1->ExecSet("CmdDataToSistem " + s); }

// ---- Engine events ------------------------------------------------------------------------------

void TFQen::QenCalc1RefreshData(int v) {
  // The window's own refresh is posted first, so it never waits for the
  // automation clients.
  PostQenRefresh(kEngineCode, v);
  OnAutoRefresh.Fire(v);
}

void TFQen::QenCalc1CnstChange(int v) { PostQenRefresh(kLeader, v); }

void TFQen::PostQenRefresh(int Code, int Param) {
  QCoreApplication::postEvent(this, new TQenRefreshEvent(Code, Param));
}

void TFQen::PostRefreshCode(int Code) {
  switch (Code) {
    case 1: PostQenRefresh(kFullRefresh, 0); break;
    case 2: PostQenRefresh(kProba, 0); break;
    case 3: PostQenRefresh(kProba, 1); break;
    case 4: PostQenRefresh(kSmenPlans, 0); break;
    case 5: PostQenRefresh(kSmenPlans, 1); break;
    case 6:
    case 7:
      PostQenRefresh(Code == 6 ? kAlarmMemo : kIzmenMemo, 0);
      if (ShowsMessagesPage()) ShowMessages();
      break;
    case 22:
    case 23: PostQenRefresh(kFewPoints, Code); break;
    default: break;
  }
}

void TFQen::customEvent(QEvent* event) {
  if (event->type() != TQenRefreshEvent::WM_QEN_REFRESH) return;
  const auto* message = static_cast<const TQenRefreshEvent*>(event);
  // An action that fails is reported and the rest of it skipped; the event
  // loop goes on.
  try {
    WMRefreshData(message->Code, message->Param);
  } catch (const std::exception& e) {
    ShowMessage(QString::fromStdString(e.what()));
  }
}

void TFQen::WMRefreshData(int Code, int Param) {
  switch (Code) {
    case kFullRefresh: FullRefresh(); break;
    case kAlarmMemo: RefreshMemo(0); break;
    case kIzmenMemo: RefreshMemo(1); break;
    case kProba: Oper->ShowProba(Param); break;
    case kSmenPlans:
      if (Const != nullptr) Const->ShowSmenPlans();
      break;
    case kFewPoints:
      if (Param == 22) ShowMessage(QStringLiteral("Мало точек в диапазоне!"));
      if (Param == 23) ShowMessage(QStringLiteral("Мало точек в поддиапазоне!"));
      break;
    case kVdrEvent: VdrEvent(Param); break;
    case kZelboEvent: ZelboEvent(Param); break;
    case kEngineCode: PostRefreshCode(Param); break;
    case kLeader: ShowLeader(Param); break;
    case kDervaEvent: DervaEvent(Param); break;
    default: break;
  }
}

void TFQen::FullRefresh() {
  OperRefresh();
  ControlRefresh();
  PushVdr();
  PushZelbo();
  QenCalc1->SaveTekRepD(qen::kQenTekRepDBin);
  QenCalc1->SaveMadeImpPrb(qen::kMadeImpPrbBin);
  PushDerva();
}

void TFQen::ShowMessage(const QString& Text) {
  auto* box = new QMessageBox(QMessageBox::NoIcon, kAppTitle, Text, QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

// ---- Closing ------------------------------------------------------------------------------------

void TFQen::closeEvent(QCloseEvent* event) {
  if (!station::Allows(Rights(), station::TRight::CloseWindow)) {
    event->ignore();
    return;
  }
  Closing = true;
  QApplication::beep();
  event->accept();
}
