#pragma once
// TFQen: the station program's only window. It owns the metering engine
// QenCalc1 and the module line FelLam1, hands every poll cycle's named values
// from the line to the engine and the engine's outputs back to the line,
// defers every engine event to its own event loop as
// WM_QEN_REFRESH, serves the automation interface's text commands and holds
// the one hook through which automation objects hear the engine's refresh
// codes. The pages are classes of their own (station/pages/) that build
// their controls and refresh them from the engine; the window runs their
// steps in the order of its creation and full refresh and checks the
// operator's password (PageSteps.cpp, MonitorPages.cpp), and keeps its
// settings (Settings.cpp).
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "automation/AutomationTarget.h"
#include "platform/StringList.h"
#include "station/LamTraffic.h"
#include "station/Rights.h"

class QChartView;
class QCloseEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPrintDialog;
class QPrinter;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTimer;
class TFelLam;
class TQenCalcA;
class TScaleAll;
namespace platform {
class AutomationClient;
}

namespace station {
class AlarmSounds;
class ConstPage;
class DopPage;
class MgnDataPage;
class ObmenPage;
class OperPage;
class PasswordPanel;
class RepDataPage;
class SoobPage;
class SoundPage;
class TParolCheck;
class TrendPage;
struct TPanelState;
}  // namespace station

// WM_QEN_REFRESH: a form message code and its argument, posted by the window
// to itself so that every event handler returns at once.
class TQenRefreshEvent : public QEvent {
 public:
  static constexpr QEvent::Type WM_QEN_REFRESH = static_cast<QEvent::Type>(QEvent::User + 100);
  TQenRefreshEvent(int code, int param) : QEvent(WM_QEN_REFRESH), Code(code), Param(param) {}
  const int Code;
  const int Param;
};

class TFQen : public QWidget, public platform::AutomationTarget {
  Q_OBJECT

 public:
  // Form message codes of WM_QEN_REFRESH.
  enum : int {
    kFullRefresh = 151,
    kAlarmMemo = 152,
    kIzmenMemo = 153,
    kProba = 154,
    kSmenPlans = 155,
    kFewPoints = 159,
    kVdrEvent = 160,
    kZelboEvent = 161,
    kEngineCode = 167,
    kLeader = 176,
    kDervaEvent = 179,
  };

  // The size the form is laid out for: the scaling records the form at it,
  // and every other size shows the form in proportion.
  static constexpr QSize kDesignSize{1366, 768};

  // The window's creation: its controls, the engine bound to it and loaded
  // with all its files, the pages set up and refreshed.
  explicit TFQen(QWidget* parent = nullptr);
  // The window's destruction: the engine saves all its files, the module
  // line its mapping files, the line stops, then the pages let go of what
  // they hold.
  ~TFQen() override;

  // ---- Automation ---------------------------------------------------------------------
  // The engine's read and change commands, for the automation objects.
  std::string GetStrData(const std::string& Cmd) override;
  std::string SetStrData(const std::string& Cmd) override;
  // In the alarm list.
  void AutomationNotice(const std::string& Line) override;
  // The automation object created last hears every engine refresh code here.
  platform::AutoRefreshHook OnAutoRefresh;

  // ---- Form messages --------------------------------------------------------------------
  // Maps an engine refresh code onto a posted form message (1 full refresh,
  // 2/3 sampler pulse, 4/5 shift plans, 6/7 message memos, 22/23 too few
  // calibration points); any other code posts nothing.
  void PostRefreshCode(int Code);
  // 22: the leading densitometer, 23: the leading viscometer, as the engine
  // holds them in its system configuration.
  void ShowLeader(int Code);

  // ---- Module line ------------------------------------------------------------------------
  // Opens the line in the engine's module configuration folder (the first
  // line of its folder list; "c:\Fel\Lam\CfgQen" goes into an empty list)
  // at the engine's poll period, and lets the cycles run.
  void StartLam();
  // Pauses and closes the line; the event loop runs on while it closes.
  void StopLam();

  // ---- Components ----------------------------------------------------------------------
  TQenCalcA* QenCalc1 = nullptr;
  TFelLam* FelLam1 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;  // "Оперативные данные"
  QWidget* TabSheet2 = nullptr;  // "Данные для контроля"
  QWidget* TabSheet3 = nullptr;  // "Константы"
  QTabWidget* RPPageControl1 = nullptr;
  QWidget* NakopSheet = nullptr;  // "Накопленные"
  QWidget* MgnSheet = nullptr;    // "Мгновенные"
  QTabWidget* RPPageControl2 = nullptr;
  QWidget* TrendSheet = nullptr;  // "Тренды"
  QWidget* SoobSheet = nullptr;   // "Сообщения"
  QWidget* ObmenSheet = nullptr;  // "Обмен"
  QWidget* DopSheet = nullptr;    // "Дополнительные"
  QWidget* ZvukSheet = nullptr;   // "Звуки"
  QTimer* Timer1 = nullptr;       // paces the alarm sounds; 2000 ms, off at start
  station::OperPage* Oper = nullptr;       // on "Оперативные данные"
  // The pages out of sight at start are made when their sheet first shows,
  // or when something needs them sooner, then set up and refreshed as the
  // creation does it; null until then. The ...Built() calls make a page at
  // once where it is not yet.
  station::MgnDataPage* MgPage = nullptr;  // on "Мгновенные"
  station::MgnDataPage& MgPageBuilt();
  station::RepDataPage* RpPage = nullptr;  // on "Накопленные"
  station::RepDataPage& RpPageBuilt();
  station::TrendPage* Trend = nullptr;     // on "Тренды"
  station::TrendPage& TrendBuilt();
  station::ConstPage* Const = nullptr;     // on "Константы"
  station::ConstPage& ConstBuilt();
  // Says why an operator's input was not taken.
  QStatusBar* StatusBar = nullptr;

  // ---- Window state ----------------------------------------------------------------------
  bool Closing = false;
  // The rights the pages show: withdrawn until a password check gives
  // others; and the passes that led there, which a page made later goes
  // through in turn.
  station::TRights ShownRights = station::kWithdrawn;
  station::TRightsPasses RightsPasses;
  // The line's traffic as the exchange memos show it, also before they are made.
  station::TLamTraffic LamTraffic;
  QColor EditColor;  // controls that may be edited
  QColor ViewColor;  // read-only controls
  QFont PrintFont;
  // Names of the report sections 0..6, for the accumulated grid, the trend
  // chart and printing.
  platform::TStringList PeriodNames;
  // The number of lines the pages are laid out for.
  int CntLines = 0;
  platform::TStringList PrintLines;

  // ---- Password panel and rights --------------------------------------------------------------
  // A password has been accepted (or granted by the cabinet rule): the window may close.
  bool PrlOk = false;
  // The slot the accepted password was found in (-1 none), 1 by the cabinet rule.
  int PrlLevel = 0;
  station::TRights Rights() const { return {PrlOk, PrlLevel}; }
  // Colours and editing of the pages by the operator's rights.
  void ApplyRights();
  QPushButton* ParolButton = nullptr;
  station::PasswordPanel* PrlPanel = nullptr;
  QPushButton* HiddenButton = nullptr;
  // The check of the current password typed with a code: the slot is
  // searched on a thread of its own and the result applied when it comes
  // (CheckedParol); an empty text withdraws the rights at once.
  void CheckParol(int Code, const std::string& Text);
  // The result of a check: the rights of the slot found for the code, the
  // cabinet rule, the pages' rights. Returns the verdict before the cabinet rule.
  bool CheckedParol(int Code, int Slot);
  // The search under way, for the tests and the close.
  station::TParolCheck* ParolCheck = nullptr;
  void ParolButtonClick();
  void HiddenButtonClick();

  // ---- Constants page ---------------------------------------------------------------------------
  // The prover's results for a line (the calibration command "Счит. данные"),
  // read from a served prover: its coefficients and points.
  void SchitData(int Line);
  // The prover's coefficient block and points into the engine's working copy
  // and the proved line's points; the page shows them when Line is that line.
  void TakeProverData(int Line, int ProvedLine, const std::string& Abc, const std::string& Pnt);

  // ---- Messages, exchange monitor, file paths and sounds (MonitorPages.cpp) --------------------------
  station::SoobPage* Soob = nullptr;    // on "Сообщения", made when first shown
  station::SoobPage& SoobBuilt();
  station::ObmenPage* Obmen = nullptr;  // on "Обмен", made when first shown
  station::ObmenPage& ObmenBuilt();
  station::DopPage* Dop = nullptr;      // on "Дополнительные", made when first shown
  station::DopPage& DopBuilt();
  station::SoundPage* Zvuk = nullptr;   // on "Звуки", made when first shown
  station::SoundPage& ZvukBuilt();
  // The alarm-sound list for the outside player.
  station::AlarmSounds* Sounds = nullptr;
  // The messages memo shows a copy of the list chosen.
  void ShowMessages();

  // ---- Scaling and printing ------------------------------------------------------------------------
  // Every control of the window, its fonts and frames follow the window's size.
  TScaleAll* ScaleAll1 = nullptr;
  // The printer every print goes to, made at the first print (it loads the
  // printing plugins, which the start need not wait for), and the dialog
  // that sets it up while open.
  QPrinter& Printer();
  QPointer<QPrintDialog> RPPrintDialog;
  // The messages memo: the dialog, then its lines in its font.
  void SoobPrintButtonClick();
  // The slot the accumulated grid shows, in PrintFont at 14 points.
  void GrdPrtButtonClick();
  // A chart of the trend page.
  void TrdPrintButtonClick(QChartView& Chart);

  // ---- Sibling programs ("Дополнительные") ---------------------------------------------------------
  // The check list that switches them on and off, in this order.
  enum : int { kItemVdr, kItemZelbo, kItemDerva, kItemNet };
  QListWidget* UstCheckListBox = nullptr;
  // The client of each program while it is on (connecting or connected).
  platform::AutomationClient* AutoCltVdr1 = nullptr;
  platform::AutomationClient* AutoZelbo1 = nullptr;
  platform::AutomationClient* AutoDerva1 = nullptr;
  bool VdrWantsData = false;  // the prover asked for data
  int VdrActive = 0;          // the prover is served
  int VdrLine = 0;            // the line under proving, from 1; 0 or less not known
  int ZelboActive = 0;        // the comparison program is fed
  int ZelboLine = 0;          // the compared working line, from 1; 0 or less not known
  // The operator ticked or unticked item Index of the check list.
  void UstCheckListBoxClickCheck(int Index, bool Checked);
  void ConnectVdr(bool Connect);
  void ConnectZelbo(bool Connect);
  void ConnectDerva(bool Connect);
  // "SetStrDataTpr" data: temperature and pressure of the line under
  // proving, the station's viscosity and density at 20 °C, each ended by CR LF.
  std::string MakeStrDataTpr() const;

 protected:
  void customEvent(QEvent* event) override;
  // The close query: only once a password has been accepted.
  void closeEvent(QCloseEvent* event) override;
  // The password panel counts as closed after every size change.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PostQenRefresh(int Code, int Param);
  void WMRefreshData(int Code, int Param);
  // A message box that does not hold up the event loop.
  void ShowMessage(const QString& Text);

  // ---- Engine events -------------------------------------------------------------------------------
  void QenCalc1RefreshData(int v);
  void QenCalc1CnstChange(int v);
  void QenCalc1SendStrData(const std::string& s);
  // ---- Module line events ---------------------------------------------------------------------
  // After each data cycle: the cycle's named values go to the engine.
  void FelLam1AllDataFromLam();
  void FelLam1RefreshData(int v);
  // Once per data cycle: pages, sibling programs, the engine's open records.
  void FullRefresh();

  // ---- Building the window ---------------------------------------------------------------------------
  void BuildPages();
  void BuildPasswordPanel();
  void BuildDataPages();
  void BuildMonitorPages();
  // The list of the programs beside the station, made with the window (its
  // ticks drive the links) and shown on "Дополнительные" once that is made.
  void BuildSiblingList();
  void PlaceSiblingList();
  // The pages of the sheets now in sight that are not made yet.
  void BuildShownPages();
  // Puts a page made after the window into its sheet, scaled as the window is.
  void PlaceLatePage(QWidget* Sheet, QWidget* Page);
  // A refusal said in the status line goes when another page of Root shows.
  void ClearStatusOnPageChange(QWidget* Root);
  // Records the finished window for its scaling.
  void AttachScaling();
  // ShownRights on every page made.
  void ShowRights();
  // A page made later through the rights passes so far.
  template <class Page>
  void ReplayRights(Page& P) {
    for (const station::TRights& Pass : RightsPasses.Passes()) P.ApplyRights(Pass, EditColor, ViewColor);
  }
  // The password panel closed beside its button.
  void PlaceClosedPanel();
  // The button's place in the window.
  QRect ParolButtonRect() const;

  // ---- Steps of the pages (PageSteps.cpp) ---------------------------------------------------------------
  void OperSetUp();
  void ControlSetUp();
  void OperRefresh();
  void ControlRefresh();
  void SetKeyColumn();
  void ConstSetUp();
  void ShowKdTpr();
  void ActivateBars();

  // ---- Messages, exchange monitor, file paths and sounds (MonitorPages.cpp) -------------------------
  // "Данные для контроля" shows its "Сообщения" page.
  bool ShowsMessagesPage() const;
  // Form messages 152 and 153: the memo follows the list Item (0 alarms,
  // 1 change log) while it shows that list.
  void RefreshMemo(int Item);
  // v 0 after a data cycle, 1 after an executed request.
  void ShowLamExchange(int v);
  // The model codes of the hidden re-initialisation control.
  void FillModTypes();
  void PathsSetUp();
  // The module line's folder and mapping text.
  void ShowLineSettings();
  void SoundGridSetUp();
  // The state panels' pass of the alarm sounds: each panel on queues its
  // kind, each panel off resets its kind's play count; then the list is written.
  void QueueSounds(const std::vector<station::TPanelState>& States);
  // Play counters to 0, the WAV reader, sounds allowed.
  void StartSounds();
  void FreeWaveReader();
  // Lines printed on the window's printer; a failure is said.
  void PrintText(const platform::TStringList& Lines, const QFont& Font);

  // ---- Window settings (Settings.cpp) ------------------------------------------------------------------
  // "final.ini": place, size, state, the sound choices.
  void ReadSettings();
  void WriteSettings();
  // Without a size in "final.ini": the design size, or the screen's
  // available size where that is smaller, in the middle of the screen.
  void PlaceAtFirstStart();

  // ---- Sibling programs, each cycle and on their events --------------------------------------------------
  // Data for the prover program when it asked for them, for the comparison
  // program while it is fed, named values for the mimic diagram.
  void PushVdr();
  void PushZelbo();
  void PushDerva();
  // Form messages 160, 161 and 179: an event code of the prover, the
  // comparison program, the mimic diagram.
  void VdrEvent(int v);
  void ZelboEvent(int v);
  void DervaEvent(int v);
  // Prover, comparison program, mimic diagram, in this order.
  void DisconnectSiblings();

  // ---- Sibling programs (Siblings.cpp) ------------------------------------------------------------------
  platform::AutomationClient*& Sibling(int Item);
  // A client of the program of Item, connecting; its events go to OnEvent.
  void NewSibling(int Item, std::function<void(int)> OnEvent);
  // Lets go of the program of Item.
  void DropSibling(int Item);
  // The program of Item could not be reached: its item stays ticked, without a client.
  void SiblingUnreachable(int Item, platform::AutomationClient* Client);
  // The program of Item failed after connecting: it is switched off and said so.
  void SiblingFailed(int Item, platform::AutomationClient* Client);
  // The program of Item said that it closes: its client lets go at once.
  void LetGoOfClosing(int Item);
  void Untick(int Item);
  // The prover's line under proving, asked of it; Mark marks it in the engine.
  void AskVdrLine(bool Mark, std::function<void()> Then);
  void SendVdr(const std::string& Command);
  // The compared line, asked of the comparison program.
  void AskZelboLine(std::function<void()> Then);
  void SendZelboCst();
  bool vdrLineAsked_ = false;
  bool zelboLineAsked_ = false;
  std::unique_ptr<QPrinter> printer_;
};
