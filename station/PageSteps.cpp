// The window's steps that run its pages: their set-up at creation, their
// part of each full refresh, the operator's password check and the rights
// it gives the pages.
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/Reflow.h"
#include "controls/Scale.h"
#include "engine/QenCalcA.h"
#include "automation/AutomationClient.h"
#include "station/Panels.h"
#include "station/ParolCheck.h"
#include "station/UQen.h"
#include "station/pages/ConstPage.h"
#include "station/pages/DopPage.h"
#include "station/pages/MgGridModel.h"
#include "station/pages/MgnDataPage.h"
#include "station/pages/ObmenPage.h"
#include "station/pages/OperPage.h"
#include "station/pages/PasswordPanel.h"
#include "station/pages/RepDataPage.h"
#include "station/pages/SoobPage.h"
#include "station/pages/SoundPage.h"
#include "station/pages/TrendPage.h"

void TFQen::BuildDataPages() {
  Oper = new station::OperPage(*QenCalc1);
  FillSheet(TabSheet1, Oper);
}

void TFQen::BuildShownPages() {
  if (PageControl1->currentWidget() == TabSheet3) ConstBuilt();
  if (PageControl1->currentWidget() != TabSheet2) return;
  if (RPPageControl1->currentWidget() == NakopSheet) RpPageBuilt();
  if (RPPageControl1->currentWidget() == MgnSheet) MgPageBuilt();
  if (RPPageControl2->currentWidget() == TrendSheet) TrendBuilt();
  if (RPPageControl2->currentWidget() == SoobSheet) SoobBuilt();
  if (RPPageControl2->currentWidget() == ObmenSheet) ObmenBuilt();
  if (RPPageControl2->currentWidget() == DopSheet) DopBuilt();
  if (RPPageControl2->currentWidget() == ZvukSheet) ZvukBuilt();
}

void TFQen::PlaceLatePage(QWidget* Sheet, QWidget* Page) {
  const auto place = [Sheet, Page] { FillSheet(Sheet, Page); };
  if (ScaleAll1 != nullptr)
    ScaleAll1->Adopt(Page, place);
  else
    place();
  ClearStatusOnPageChange(Page);
}

station::MgnDataPage& TFQen::MgPageBuilt() {
  if (MgPage != nullptr) return *MgPage;
  MgPage = new station::MgnDataPage(*QenCalc1, [this] { return Rights(); });
  PlaceLatePage(MgnSheet, MgPage);
  // A refusal stays said until the next input is taken or another page shows.
  connect(MgPage, &station::MgnDataPage::Refused, this, [this](const QString& why) { StatusBar->showMessage(why); });
  connect(MgPage, &station::MgnDataPage::Accepted, StatusBar, &QStatusBar::clearMessage);
  MgPage->SetUp(CntLines);
  MgPage->Refresh();
  ReplayRights(*MgPage);
  return *MgPage;
}

station::RepDataPage& TFQen::RpPageBuilt() {
  if (RpPage != nullptr) return *RpPage;
  RpPage = new station::RepDataPage(*QenCalc1, PeriodNames);
  PlaceLatePage(NakopSheet, RpPage);
  connect(RpPage->GrdPrtButton, &QPushButton::clicked, this, &TFQen::GrdPrtButtonClick);
  RpPage->SetUp(CntLines);
  RpPage->Refresh();
  return *RpPage;
}

station::TrendPage& TFQen::TrendBuilt() {
  if (Trend != nullptr) return *Trend;
  Trend = new station::TrendPage(*QenCalc1, PeriodNames);
  PlaceLatePage(TrendSheet, Trend);
  connect(Trend->TrdPrintButton, &QPushButton::clicked, this, [this] { TrdPrintButtonClick(*Trend->ChartView); });
  Trend->SetUp(CntLines);
  Trend->SetSamples(QenCalc1->GetCstSum(13));
  Trend->ShowGauges();
  Trend->Refresh();
  return *Trend;
}

station::ConstPage& TFQen::ConstBuilt() {
  if (Const != nullptr) return *Const;
  Const = new station::ConstPage(*QenCalc1, [this] { return Rights(); });
  PlaceLatePage(TabSheet3, Const);
  connect(Const, &station::ConstPage::Refused, this, [this](const QString& why) { StatusBar->showMessage(why); });
  connect(Const, &station::ConstPage::Accepted, StatusBar, &QStatusBar::clearMessage);
  // A new number of lines lays the pages out again, as at creation.
  connect(Const, &station::ConstPage::LinesChanged, this, [this] {
    OperSetUp();
    ControlSetUp();
  });
  connect(Const, &station::ConstPage::SamplesChanged, this, [this](int Samples) {
    if (Trend != nullptr) Trend->SetSamples(Samples);
  });
  connect(Const, &station::ConstPage::SchitData, this, &TFQen::SchitData);
  Const->Refresh(QenCalc1->GetCstSum(22), QenCalc1->GetCstSum(23));
  Const->SetUp(CntLines);
  Const->ShowKdTpr(0);
  ReplayRights(*Const);
  return *Const;
}

// ---- Creation ------------------------------------------------------------------------------------

void TFQen::OperSetUp() {
  CntLines = QenCalc1->GetCntTpr();
  Oper->SetUp(CntLines);
}

void TFQen::ControlSetUp() {
  PeriodNames.Clear();
  for (const char* name : {" Текущие ", " Минутн. ", " 2-хчасов. ", " Сменные ", " Суточн. ", " Месячн. ", " С нач.вкл. "})
    PeriodNames.Add(name);
  if (RpPage != nullptr) RpPage->SetUp(CntLines);
  if (Trend != nullptr) Trend->SetUp(CntLines);
  if (Soob != nullptr) {
    // The messages start on the alarm list, shown at once.
    const QSignalBlocker block(Soob->ComboSoob);
    Soob->ComboSoob->setCurrentIndex(0);
  }
  ShowMessages();
  PathsSetUp();
  if (MgPage != nullptr) MgPage->SetUp(CntLines);
  SoundGridSetUp();
}

void TFQen::SetKeyColumn() {
  if (MgPage != nullptr) MgPage->Refresh();
}

void TFQen::ConstSetUp() {
  if (Const != nullptr) Const->SetUp(CntLines);
}

void TFQen::ShowKdTpr() {
  if (Const != nullptr) Const->ShowKdTpr(0);
}

void TFQen::ActivateBars() { Oper->ActivateBars(); }

// ---- Full refresh ---------------------------------------------------------------------------------

void TFQen::OperRefresh() {
  Oper->Refresh();
  if (Trend != nullptr) Trend->ShowGauges();
  QueueSounds(Oper->ShowStates());
}

void TFQen::ControlRefresh() {
  if (RpPage != nullptr) RpPage->Refresh();
  if (MgPage != nullptr) MgPage->Refresh();
  // The leading instruments as the engine holds them now.
  if (Const != nullptr) Const->Refresh(QenCalc1->GetCstSum(22), QenCalc1->GetCstSum(23));
  if (Trend != nullptr) Trend->Refresh();
  Oper->ShowInstant();
}

void TFQen::ShowLeader(int Code) {
  if (Const != nullptr) Const->ShowLeader(Code);
}

// ---- The prover's results ---------------------------------------------------------------------------

void TFQen::SchitData(int Line) {
  // Only from a prover that is served; each answer is taken when it comes.
  if (VdrActive <= 0 || !VdrWantsData || AutoCltVdr1 == nullptr) return;
  AutoCltVdr1->Call(QStringLiteral("GetStrData"), "GetAbcTpr", [this, Line](const std::string& abc) {
    if (AutoCltVdr1 == nullptr) return;
    AutoCltVdr1->Call(QStringLiteral("GetStrData"), "GetPntTpr",
                      [this, Line, abc](const std::string& pnt) { TakeProverData(Line, VdrLine, abc, pnt); });
  });
}

void TFQen::TakeProverData(int Line, int ProvedLine, const std::string& Abc, const std::string& Pnt) {
  QenCalc1->SetStrData("SetAllCopyAbc " + Abc);
  QenCalc1->SetStrData("AddAllPointTpr " + std::to_string(ProvedLine - 1) + " " + Pnt);
  if (Line + 1 == ProvedLine) {
    ConstBuilt().ShowKoefTpr(true);
    Const->LoadPoints();
  }
}

// ---- Password and rights ----------------------------------------------------------------------------

void TFQen::CheckParol(int Code, const std::string& Text) {
  if (Text.empty()) {
    // Nothing to search: the rights go at once, and a search under way is dropped.
    ParolCheck->Cancel();
    CheckedParol(Code, -1);
    return;
  }
  ParolCheck->Check(QenCalc1->D.Parol, Code, Text);
}

bool TFQen::CheckedParol(int Code, int Slot) {
  // Slot 0 passes for any code, slots 1..9 for their own.
  const bool verdict = Slot == 0 || (Slot >= 1 && Slot == Code);
  QenCalc1->D.KodParol = Slot;
  PrlOk = verdict;
  PrlLevel = Slot;
  // Under control from the instrument cabinet, its key or the master password grants level 1.
  if (QenCalc1->GetCstSum(21) == 1 && (QenCalc1->GetMgnKontQen(8) == 1 || PrlLevel == 0)) {
    if (PrlLevel != 0) {
      PrlLevel = 1;
      QenCalc1->D.KodParol = 1;
    }
    PrlOk = true;
  }
  ApplyRights();
  PrlPanel->ShowVerdict(verdict, EditColor);
  return verdict;
}

void TFQen::ApplyRights() {
  ShownRights = Rights();
  ShowRights();
}

void TFQen::ShowRights() {
  RightsPasses.Add(ShownRights);
  if (Const != nullptr) Const->ApplyRights(ShownRights, EditColor, ViewColor);
  if (MgPage != nullptr) MgPage->ApplyRights(ShownRights, EditColor, ViewColor);
  if (Soob != nullptr) Soob->ApplyRights(ShownRights, EditColor, ViewColor);
  if (Obmen != nullptr) Obmen->ApplyRights(ShownRights, EditColor, ViewColor);
  if (Dop != nullptr) Dop->ApplyRights(ShownRights, EditColor, ViewColor);
  if (Zvuk != nullptr) Zvuk->ApplyRights(ShownRights, EditColor, ViewColor);
  // The programs beside the station are switched with the leading instruments' rights.
  const bool siblings = station::Grant(ShownRights, station::TControls::Leaders) == station::TGrant::Granted;
  UstCheckListBox->setEnabled(siblings);
  station::SetTextColor(UstCheckListBox, siblings ? EditColor : ViewColor);
}

void TFQen::ParolButtonClick() {
  if (PrlPanel->PrlOpen)
    PlaceClosedPanel();
  else
    PrlPanel->Open(size());
}

QRect TFQen::ParolButtonRect() const { return {ParolButton->mapTo(this, QPoint(0, 0)), ParolButton->size()}; }

void TFQen::PlaceClosedPanel() {
  PrlPanel->Close(ParolButtonRect());
  PrlPanel->raise();
}

void TFQen::HiddenButtonClick() {
  PrlPanel->setVisible(!PrlPanel->isVisible());
  HiddenButton->setText(PrlPanel->isVisible() ? "Скрыть" : "Показать");
}

void TFQen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The next click opens the panel in the middle again; until the operator
  // closes it, it keeps the password and the rights stay, and its place in
  // the window. A closed one stays by its button, once the button has its
  // new place.
  PrlPanel->MarkClosed();
  PrlPanel->FollowClient(size());
  if (PrlPanel->Folded())
    QTimer::singleShot(0, this, [this] {
      if (PrlPanel->Folded()) PrlPanel->PlaceClosed(ParolButtonRect());
    });
}
