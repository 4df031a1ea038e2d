#pragma once
// TFZelbo: the comparison program's only window ("Модуль сличения"). It
// takes the station program's constants and data blocks as text commands,
// compares the working turbine meter against the control line over a
// chosen number of polls, draws the two flows, and collects one result
// column per measurement in a table that is edited, sorted, saved and
// loaded. Every block is worked off from the event loop (WM_ZELBO_REFRESH),
// so a command is answered at once.
#include <QEvent>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "comparison/FlowChart.h"
#include "comparison/SlichMeasure.h"
#include "comparison/SlichTable.h"
#include "automation/AutomationTarget.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"

class QCheckBox;
class QChartView;
class QCloseEvent;
class QFileDialog;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TNewStrGrid;
class TScaleAll;
class TSlichTableModel;
class TUpDownEdit;

// WM_ZELBO_REFRESH: a step code and its argument, posted by the window to
// itself.
class TZelboRefreshEvent : public QEvent {
 public:
  static constexpr QEvent::Type WM_ZELBO_REFRESH = static_cast<QEvent::Type>(QEvent::User + 140);
  TZelboRefreshEvent(int code, int param) : QEvent(WM_ZELBO_REFRESH), Code(code), Param(param) {}
  const int Code;
  const int Param;
};

class TFZelbo : public QWidget, public platform::AutomationTarget {
  Q_OBJECT

 public:
  // Step codes of WM_ZELBO_REFRESH.
  enum : int {
    kProcessData = 151,  // the data block is worked off
    kRefreshStep = 167,  // argument 0 the table's labels, 1 the constants block, 2 the data block's turn
  };
  // Event codes for the automation client.
  enum : int {
    kLineChosen = 1,  // the operator chose another working line
    kClosing = 100,   // the window is closing
  };

  explicit TFZelbo(QWidget* parent = nullptr);
  ~TFZelbo() override;

  // ---- Automation -------------------------------------------------------------------------
  // "GetNumSlichTpr": the working line chosen (1-based); anything else "".
  std::string GetStrData(const std::string& Command) override;
  // "SetCstForSlich <block>", "SetDataForSlich <block>": "1", and the block
  // is taken in from the event loop; anything else "".
  std::string SetStrData(const std::string& Command) override;
  // The automation object created last hears the window's codes here.
  platform::AutoRefreshHook OnAutoRefresh;
  void DoAutoRefresh(int Code);

  // ---- Steps ------------------------------------------------------------------------------
  void InitTable();
  // The constants block: station number, the number of lines (the highest
  // working line) and the working line's maximum flow.
  void ApplyCst();
  // The data block: current values, actual K-factor, deviation, the chart,
  // and one poll of a running measurement.
  void ProcessData();
  void SaveTable(const QString& FileName);
  void LoadTable(const QString& FileName);

  // The time the window stamps a series with; the machine's clock.
  std::function<TDateTime()> Clock = platform::Now;

  // ---- State --------------------------------------------------------------------------------
  platform::TStringList CstList;
  platform::TStringList DataList;
  TSlichMeasure Measure;
  TSlichTable Results;
  double Qmax = 0;
  bool SeriesOpen = false;
  TDateTime StartTime = 0;
  TDateTime EndTime = 0;

  // ---- Controls -------------------------------------------------------------------------------
  QLineEdit* NomerQenEdit = nullptr;
  QLineEdit* QmaxEdit = nullptr;
  TUpDownEdit* ChisloCiclUpDown = nullptr;
  TUpDownEdit* SlichTprUpDown = nullptr;
  QPushButton* PuskButton = nullptr;
  QProgressBar* Gauge1 = nullptr;
  TFlowChart Chart1;
  QChartView* ChartView = nullptr;
  QPushButton* D3Button = nullptr;
  QPushButton* LegendButton = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  TNewStrGrid* Table = nullptr;
  QPushButton* UdalButton = nullptr;
  QPushButton* OtmenButton = nullptr;
  QPushButton* SortButton = nullptr;
  QPushButton* ZapomnButton = nullptr;
  QPushButton* LoadButton = nullptr;
  // Made when first opened.
  QFileDialog* SaveDialog1 = nullptr;
  QFileDialog* OpenDialog1 = nullptr;
  // The controls and their fonts follow the window's size.
  TScaleAll* ScaleAll1 = nullptr;

 protected:
  void customEvent(QEvent* event) override;
  // The client hears that the window closes; the window closes.
  void closeEvent(QCloseEvent* event) override;

 private:
  // Tells the client once that the program ends: its window closes, or the
  // program is ended from outside (a signal, the end of the session).
  void SayClosing();
  bool closingSaid_ = false;
  void PostRefresh(int Code, int Param);
  void WmZelboRefresh(int Code, int Param);
  void RefreshStep(int Step);

  void BuildControls();
  QWidget* BuildChartPanel();
  QWidget* BuildTablePanel();
  // The last data block's flows on the chart.
  void ShowFlows();
  // The title and the bars drawn so far, after a change of unit or Qmax.
  void ShowChart();
  void SetGaugeMax();
  // The finished measurement goes into the first empty result column.
  void PutResult();
  void TableResize();
  void ShowMessage(const QString& Text);

  // ---- Buttons -------------------------------------------------------------------------------
  void PuskButtonClick();
  void UdalButtonClick();
  void OtmenButtonClick();
  void SortButtonClick();
  void ZapomnButtonClick();
  void LoadButtonClick();

  std::unique_ptr<TSlichTableModel> tableModel_;
};
