// The window's steps that run the lower half of "Данные для контроля":
// messages, the exchange monitor, the file paths and the alarm sounds; and
// the window's printing.
#include <QChartView>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/Reflow.h"
#include "engine/QenCalcA.h"
#include "station/AlarmSounds.h"
#include "station/Printing.h"
#include "station/UQen.h"
#include "station/pages/DopPage.h"
#include "station/pages/ObmenPage.h"
#include "station/pages/OperPage.h"
#include "station/pages/RepDataPage.h"
#include "station/pages/SoobPage.h"
#include "station/pages/SoundPage.h"
#include "station/pages/TrendPage.h"

// QueueSounds, StartSounds and FreeWaveReader use Sounds without a check, so this must run before
// any of them.
void TFQen::BuildMonitorPages() {
  // A sound file or list that fails is said in the alarm list.
  Sounds = new station::AlarmSounds(*Timer1, [this](const std::string& Line) { QenCalc1->NotifyAlarmLine(Line); },
                                    this);
  // The memo is current whenever the operator comes to it.
  for (QTabWidget* pages : {PageControl1, RPPageControl2})
    connect(pages, &QTabWidget::currentChanged, this, [this] {
      // Either tab widget can bring the messages into view, and the memo is refilled only when the
      // outer and the inner page together show it.
      if (ShowsMessagesPage()) ShowMessages();
    });
}

station::ObmenPage& TFQen::ObmenBuilt() {
  // The page is made on its first request, and later calls return the same one. The settings, the
  // traffic kept in LamTraffic and the rights are replayed so that a page made late shows what the
  // window already holds.
  if (Obmen != nullptr) return *Obmen;
  Obmen = new station::ObmenPage(*FelLam1);
  PlaceLatePage(ObmenSheet, Obmen);
  connect(Obmen, &station::ObmenPage::Failed, this, &TFQen::ShowMessage);
  Obmen->ShowSettings();
  // The traffic of the latest cycle and request, as the memos would show it.
  for (const int v : {0, 1}) Obmen->ShowLamExchange(v, LamTraffic);
  ReplayRights(*Obmen);
  return *Obmen;
}

station::DopPage& TFQen::DopBuilt() {
  if (Dop != nullptr) return *Dop;
  // The page gets a callback instead of a copy, so it reads the rights as they are when it asks.
  Dop = new station::DopPage(*QenCalc1, *FelLam1, [this] { return Rights(); });
  PlaceSiblingList();
  PlaceLatePage(DopSheet, Dop);
  Dop->FillModTypes();
  Dop->PathsSetUp();
  ReplayRights(*Dop);
  return *Dop;
}

station::SoundPage& TFQen::ZvukBuilt() {
  if (Zvuk != nullptr) return *Zvuk;
  Zvuk = new station::SoundPage(*Sounds, [this] { return Rights(); });
  PlaceLatePage(ZvukSheet, Zvuk);
  Zvuk->SoundGridSetUp();
  ReplayRights(*Zvuk);
  return *Zvuk;
}

station::SoobPage& TFQen::SoobBuilt() {
  if (Soob != nullptr) return *Soob;
  // Each page made late gets the same treatment: it is placed through PlaceLatePage, and
  // ReplayRights applies the rights shown so far.
  Soob = new station::SoobPage(*QenCalc1, [this] { return Rights(); });
  PlaceLatePage(SoobSheet, Soob);
  connect(Soob, &station::SoobPage::PrintClicked, this, &TFQen::SoobPrintButtonClick);
  ReplayRights(*Soob);
  // The messages start on the alarm list, shown at once.
  Soob->ShowMessages();
  return *Soob;
}

// ---- Messages ---------------------------------------------------------------------------------

bool TFQen::ShowsMessagesPage() const {
  return PageControl1->currentWidget() == TabSheet2 && RPPageControl2->currentWidget() == SoobSheet;
}

void TFQen::RefreshMemo(int Item) {
  // Before the messages page exists there is no memo to refresh; Item uses that page's combo
  // numbering.
  if (ShowsMessagesPage() && Soob != nullptr && Soob->ComboSoob->currentIndex() == Item) ShowMessages();
}

void TFQen::ShowMessages() {
  if (Soob != nullptr) Soob->ShowMessages();
}

// ---- Exchange monitor and paths -----------------------------------------------------------------

void TFQen::ShowLamExchange(int v) {
  // Only directions 0 and 1 are taken. While the page is frozen, LamTraffic is not updated either,
  // so it keeps the traffic of the moment of freezing.
  if ((v != 0 && v != 1) || (Obmen != nullptr && Obmen->LamFrozen)) return;
  // The traffic is kept even with no page, so ObmenBuilt can replay it when the page is made.
  LamTraffic.Take(*FelLam1, v);
  if (Obmen != nullptr) Obmen->ShowLamExchange(v, LamTraffic);
}

void TFQen::ShowLineSettings() {
  if (Obmen != nullptr) Obmen->ShowSettings();
}

void TFQen::FillModTypes() {
  if (Dop != nullptr) Dop->FillModTypes();
}

void TFQen::PathsSetUp() {
  if (Dop != nullptr) Dop->PathsSetUp();
}

// ---- Sounds -------------------------------------------------------------------------------------

void TFQen::SoundGridSetUp() {
  if (Zvuk != nullptr) Zvuk->SoundGridSetUp();
}

void TFQen::QueueSounds(const std::vector<station::TPanelState>& States) {
  // Each pass starts afresh: a panel that is on queues its kind's sound, and one that is off
  // resets that kind's count. For example, {A on, B off} queues A and resets B; the list is
  // written once at the end.
  Sounds->BeginPass();
  for (const station::TPanelState& state : States)
    if (state.On)
      Sounds->QueueSound(state.Kind);
    else
      Sounds->ResetCount(state.Kind);
  Sounds->WriteSoundList();
}

void TFQen::StartSounds() { Sounds->Start(); }

void TFQen::FreeWaveReader() { Sounds->FreeWaveReader(); }

// ---- Printing -----------------------------------------------------------------------------------

QPrinter& TFQen::Printer() {
  // The printer is made once and kept, so settings chosen in a print dialog last for later jobs.
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

void TFQen::PrintText(const platform::TStringList& Lines, const QFont& Font) {
  QString error;
  if (!station::PrintTextLines(Printer(), Lines, Font, error)) ShowMessage(error);
}

void TFQen::SoobPrintButtonClick() {
  // Made afresh, so that it shows the printer as it is set now.
  RPPrintDialog = new QPrintDialog(&Printer(), this);
  // Each dialog deletes itself when it closes, so making one per click does not pile them up.
  RPPrintDialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(RPPrintDialog, &QDialog::accepted, this, [this] {
    // Reached only through the messages page's PrintClicked, so Soob exists here. The text and
    // font are taken when the dialog is accepted, and the font is kept for the grid printing.
    PrintLines.SetText(Soob->MemoSoob->toPlainText().toStdString());
    PrintFont = Soob->MemoSoob->font();
    PrintText(PrintLines, PrintFont);
  });
  RPPrintDialog->open();
}

void TFQen::GrdPrtButtonClick() {
  // The button belongs to RpPage, so that page exists; the device, section and page printed are
  // the ones selected on it now.
  PrintLines = station::GridPrintLines(*QenCalc1, PeriodNames, RpPage->ComboGridPribor->currentIndex(),
                                       RpPage->RazdGridUpDown->value(), RpPage->PageUpDown->value());
  // This is the last memo font, printed at 14 points.
  QFont font = PrintFont;
  font.setPointSize(14);
  PrintText(PrintLines, font);
}

void TFQen::TrdPrintButtonClick(QChartView& Chart) {
  QString error;
  if (!station::PrintChart(Printer(), Chart, error)) ShowMessage(error);
}
