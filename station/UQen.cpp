#include "station/UQen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "engine/FileNames.h"
#include "engine/QenCalcA.h"
#include "exchange/FelLam.h"

namespace {

// The application's title, the caption of its message boxes. Not Qt's
// display name, which the desktop would add to the window's own caption.
const QString kAppTitle = QStringLiteral("Модуль СИКН");

// The colours of the system's palette (TColor $00BBGGRR).
const QColor clNavy(0x00, 0x00, 0x80);
const QColor clBlack(0x00, 0x00, 0x00);

QWidget* AddPage(QTabWidget* pages, const QString& caption) {
  auto* page = new QWidget;
  pages->addTab(page, caption);
  return page;
}

}  // namespace

TFQen::TFQen(QWidget* parent) : QWidget(parent), EditColor(clNavy), ViewColor(clBlack) {
  setWindowTitle(QStringLiteral("Модуль СИКН. Версия 2.53"));
  resize(640, 480);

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
  Timer1 = new QTimer(this);
  Timer1->setInterval(2000);
  BuildPages();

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
  FelLam1->OnAllDataFromLam = nullptr;
  FelLam1->OnRefreshData = nullptr;
  FelLam1->OnConfigFault = nullptr;
}

void TFQen::BuildPages() {
  PageControl1 = new QTabWidget;
  TabSheet1 = AddPage(PageControl1, QStringLiteral("Оперативные данные"));
  TabSheet2 = AddPage(PageControl1, QStringLiteral("Данные для контроля"));
  TabSheet3 = AddPage(PageControl1, QStringLiteral("Константы"));

  RPPageControl1 = new QTabWidget;
  NakopSheet = AddPage(RPPageControl1, QStringLiteral("Накопленные"));
  MgnSheet = AddPage(RPPageControl1, QStringLiteral("Мгновенные"));
  RPPageControl2 = new QTabWidget;
  TrendSheet = AddPage(RPPageControl2, QStringLiteral("Тренды"));
  SoobSheet = AddPage(RPPageControl2, QStringLiteral("Сообщения"));
  ObmenSheet = AddPage(RPPageControl2, QStringLiteral("Обмен"));
  DopSheet = AddPage(RPPageControl2, QStringLiteral("Дополнительные"));
  ZvukSheet = AddPage(RPPageControl2, QStringLiteral("Звуки"));
  // The pages "Данные для контроля" starts on.
  RPPageControl1->setCurrentWidget(MgnSheet);
  RPPageControl2->setCurrentWidget(ZvukSheet);
  auto* control = new QVBoxLayout(TabSheet2);
  control->addWidget(RPPageControl1, 1);
  control->addWidget(RPPageControl2, 1);

  BuildPasswordPanel();
  auto* form = new QVBoxLayout(this);
  form->addWidget(PageControl1);
  form->addWidget(PrlPanel);

  BuildOperPage();
  BuildConstPage();
  BuildMessagesPage();
  BuildSiblingList();
}

void TFQen::BuildPasswordPanel() {
  ParolButton = new QPushButton(QStringLiteral("Пароль..."));
  PageControl1->setCornerWidget(ParolButton, Qt::TopRightCorner);
  PrlPanel = new QFrame;
  PrlPanel->setFrameShape(QFrame::Panel);
  PrlPanel->hide();
  HiddenButton = new QPushButton(QStringLiteral("Скрыть"));
  auto* panel = new QHBoxLayout(PrlPanel);
  panel->addStretch();
  panel->addWidget(HiddenButton);
}

// ---- Automation -------------------------------------------------------------------------------

std::string TFQen::GetStrData(const std::string& Cmd) { return QenCalc1->GetStrData(Cmd); }

std::string TFQen::SetStrData(const std::string& Cmd) { return QenCalc1->SetStrData(Cmd); }

// ---- Module line ----------------------------------------------------------------------------------

void TFQen::StartLam() {
  platform::TStringList& folders = QenCalc1->ListPathFile();
  if (folders.Empty()) folders.Add("c:\\Fel\\Lam\\CfgQen");
  // The replies are not looked at: a configuration fault ends the program
  // inside these calls.
  FelLam1->ExecSet("SetPathCfg " + folders[0]);
  FelLam1->ExecSet("SetMinTime " + std::to_string(QenCalc1->GetCstSum(15) * 1000));
  FelLam1->ExecSet("CmdOpenPribor 1");
  FelLam1->ExecSet("CmdPauze 0");
}

void TFQen::StopLam() {
  FelLam1->ExecSet("CmdPauze 1");
  FelLam1->ExecSet("CmdOpenPribor 0");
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
    case kProba: ShowProba(Param); break;
    case kSmenPlans: ShowSmenPlans(); break;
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
  if (!PrlOk) {
    event->ignore();
    return;
  }
  Closing = true;
  QApplication::beep();
  event->accept();
}
