// The pages the window makes when the operator first clicks them open: the
// outside data they show (the settings file with its sound choices, the sound
// list and a WAV file, stored files of the engine, packets of named values,
// the module line's traffic, alarm lines) and the order of the clicks. A
// window whose pages are made late must read as a twin whose pages were made
// at once, after every step; and both leave the same files, all of them
// inside the station's root, no stored file turned into a folder or a link.
//
// The twins run one after the other (the module line is one per process) on
// a station clock that stands still, and only posted events are delivered:
// no timer of either window fires, so both see the same time throughout.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QXYSeries>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "controls/NewGrids.h"
#include "engine/FileNames.h"
#include "engine/QenCalcA.h"
#include "exchange/FelLam.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/StationClock.h"
#include "station/AlarmSounds.h"
#include "station/UQen.h"
#include "station/pages/ConstPage.h"
#include "station/pages/DopPage.h"
#include "station/pages/MgnDataPage.h"
#include "station/pages/ObmenPage.h"
#include "station/pages/RepDataPage.h"
#include "station/pages/SoobPage.h"
#include "station/pages/SoundPage.h"
#include "station/pages/TrendPage.h"
#include "tests/fuzz/FelLamProbe.h"
#include "tests/fuzz/Targets.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// The station's time for every input: it stands still (a rate of one
// second per ten thousand years).
constexpr char kStandingClock[] = "15.01.2026 10:00:00 3e-12 ";

// Stops the station clock, which only works before anything of the process
// has read it; false when it already runs (tests_fuzz run whole, after the
// other window targets).
bool StopStationClock() {
  const std::string setting = kStandingClock + std::to_string(platform::UnixNow());
  ::setenv("QEN_CLOCK", setting.c_str(), 1);
  return platform::StationClock().Scaled() && platform::StationClock().Rate() < 1e-9;
}

// Posted events only (layouts, the engine's and the line's messages, deferred
// deletions); no timer.
void Deliver() {
  for (int pass = 0; pass < 4; ++pass) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// ---- The input --------------------------------------------------------------------

// The stored files an input part may give, picked by its first byte.
const char* const kStoredFiles[] = {
    qen::kQenConstBin, qen::kQenOtchetBin,  qen::kQenRepDataBin, qen::kQenTekRepDBin, qen::kMadeImpPrbBin,
    qen::kExtCnstBin,  qen::kQenIzmenBin,   qen::kQenAlarmBin,   qen::kQenPathFileTxt, qen::kQenAliasPrtTxt,
    qen::kQenIzmenTxt, qen::kQenAlarmTxt,   "c:\\Fel\\Qen\\QenRepData.sum", "c:\\Fel\\Lam\\CfgQen\\tpSistem.cfg",
};
constexpr char kWavFile[] = "c:\\Fel\\Qen\\Snd\\alarm.wav";
constexpr std::size_t kFirstStored = 4, kStoredParts = 3, kFirstText = kFirstStored + kStoredParts, kTexts = 16;
constexpr std::size_t kSteps = 24;

// The input's files into an empty sandbox.
void WriteFiles(const std::vector<std::string>& parts) {
  ClearSandbox();
  platform::SetSystemDecimalSeparator(',');
  const auto put = [](const std::string& name, const std::string& bytes) {
    const std::string path = platform::MapPath(name);
    fs::create_directories(fs::path(path).parent_path());
    platform::WriteFileWhole(path, bytes, platform::kNewFileOwnerOnly);
  };
  platform::ForceDirectories(platform::QenRoot());
  platform::WriteFileWhole(platform::QenRoot() + "/final.ini", parts[1]);
  if (!parts[2].empty()) put(station::kSndListTxt, parts[2]);
  if (!parts[3].empty()) put(kWavFile, parts[3]);
  for (std::size_t k = kFirstStored; k < kFirstText; ++k)
    if (!parts[k].empty())
      put(kStoredFiles[static_cast<uint8_t>(parts[k][0]) % std::size(kStoredFiles)], parts[k].substr(1));
}

// ---- What the operator reads ---------------------------------------------------------------

std::string Text(const QString& text) { return text.toStdString(); }

// The line of a memo at the foot of its view: the newest one in sight when
// the memo keeps to its newest line.
std::string LastVisibleLine(const QPlainTextEdit& memo) {
  const QWidget* view = memo.viewport();
  return Text(memo.cursorForPosition(QPoint(2, std::max(0, view->height() - 2))).block().text());
}

// How a control that may be edited shows the rights: enabled, read-only,
// in which colour.
std::string Editing(const QWidget& control) {
  return std::string(control.isEnabled() ? " on " : " off ") + Text(control.palette().color(QPalette::Text).name());
}

// A control's texts, values and (for those that take input) its editing, in
// one line; nothing for a control that shows nothing.
std::string ReadControl(const QWidget& w) {
  if (const auto* label = qobject_cast<const QLabel*>(&w)) return "label " + Text(label->text());
  if (const auto* edit = qobject_cast<const QLineEdit*>(&w)) {
    // The editors inside combo boxes and spin boxes are read with them.
    if (qobject_cast<const QComboBox*>(w.parentWidget()) || qobject_cast<const QAbstractSpinBox*>(w.parentWidget()))
      return {};
    return "edit " + Text(edit->text()) + (edit->isReadOnly() ? " read-only" : "") + Editing(w);
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(&w))
    return "button " + Text(button->text()) + (button->isChecked() ? " checked" : "") + Editing(w);
  if (const auto* combo = qobject_cast<const QComboBox*>(&w))
    return "combo " + Text(combo->currentText()) + " of " + std::to_string(combo->count()) + Editing(w);
  if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(&w))
    return "spin " + Text(spin->text()) + (spin->isReadOnly() ? " read-only" : "") + Editing(w);
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(&w)) {
    std::string line = "memo " + Text(memo->toPlainText()) + (memo->isReadOnly() ? " read-only" : "") + Editing(w);
    if (memo->isVisible()) line += " foot " + LastVisibleLine(*memo);
    return line;
  }
  if (const auto* grid = qobject_cast<const TNewStrGrid*>(&w)) {
    std::string line = "grid " + std::to_string(grid->Options()) + Editing(w) + " " + Text(grid->FontColor().name()) +
                       " " + Text(grid->SelectColor().name());
    for (int row = 0; row < grid->RowCount(); ++row)
      for (int col = 0; col < grid->ColCount(); ++col) line += "|" + Text(grid->Cells(col, row));
    return line;
  }
  if (const auto* list = qobject_cast<const QListWidget*>(&w)) {
    std::string line = "list" + Editing(w);
    for (int k = 0; k < list->count(); ++k)
      line += "|" + Text(list->item(k)->text()) + (list->item(k)->checkState() == Qt::Checked ? " ticked" : "");
    return line;
  }
  if (const auto* view = qobject_cast<const QChartView*>(&w)) {
    std::string line = "chart " + Text(view->chart()->title());
    for (const QAbstractSeries* series : view->chart()->series())
      if (const auto* xy = qobject_cast<const QXYSeries*>(series)) {
        line += "|" + Text(xy->name()) + (xy->isVisible() ? "" : " hidden");
        for (const QPointF& p : xy->points()) line += " " + std::to_string(p.x()) + ";" + std::to_string(p.y());
      }
    return line;
  }
  return {};
}

// The pages made late that the window has made (of those `only` holds, when
// given), each as the lines of its controls that show something, and the
// status line.
using TReadout = std::map<std::string, std::vector<std::string>>;

TReadout Read(const TFQen& window, const TReadout* only) {
  const std::pair<const char*, const QWidget*> pages[] = {
      {"Накопленные", window.RpPage}, {"Мгновенные", window.MgPage}, {"Тренды", window.Trend},
      {"Константы", window.Const},    {"Сообщения", window.Soob},    {"Обмен", window.Obmen},
      {"Дополнительные", window.Dop}, {"Звуки", window.Zvuk},
  };
  TReadout readout = {{"status", {Text(window.StatusBar->currentMessage())}}};
  for (const auto& [name, page] : pages) {
    if (page == nullptr || (only != nullptr && !only->contains(name))) continue;
    std::vector<std::string>& lines = readout[name];
    for (const QWidget* control : page->findChildren<QWidget*>()) {
      if (!control->isVisibleTo(page)) continue;  // the lists of combo boxes, made when first opened
      std::string line = ReadControl(*control);
      if (!line.empty()) lines.push_back(std::move(line));
    }
  }
  return readout;
}

// ---- The steps ------------------------------------------------------------------------

// The operator picks a sheet: a click on its tab, and first on the tab of
// "Данные для контроля" for a sheet on it.
void Click(TFQen& window, int sheet) {
  const std::pair<QTabWidget*, QWidget*> tabs[] = {
      {window.PageControl1, window.TabSheet1},  {window.PageControl1, window.TabSheet2},
      {window.PageControl1, window.TabSheet3},  {window.RPPageControl1, window.NakopSheet},
      {window.RPPageControl1, window.MgnSheet}, {window.RPPageControl2, window.TrendSheet},
      {window.RPPageControl2, window.SoobSheet}, {window.RPPageControl2, window.ObmenSheet},
      {window.RPPageControl2, window.DopSheet}, {window.RPPageControl2, window.ZvukSheet},
  };
  const auto click = [](QTabWidget* pages, QWidget* page) {
    QTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pages->indexOf(page)).center());
    Deliver();
  };
  const auto& [pages, page] = tabs[sheet];
  if (pages != window.PageControl1) click(window.PageControl1, window.TabSheet2);
  click(pages, page);
}

// One step of the input on a window, its low four bits what, the high four
// with what; the texts of the input are taken in turn.
void Step(TFQen& window, uint8_t step, const std::string& text) {
  const int what = step & 15, with = step >> 4;
  switch (what) {
    case 10:  // a packet of named values: a cycle of the engine and the window's refresh
      window.QenCalc1->SetStrOutData(text);
      break;
    case 11:  // a data cycle of the module line with these answers
      TFelLamProbe::ShowCycle(*window.FelLam1, platform::FromCp1251(text));
      break;
    case 12:  // system text for the line, and a line of its exchange log
      window.FelLam1->ExecSet("CmdDataToSistem " + platform::FromCp1251(text));
      window.FelLam1->LogExchange(platform::FromCp1251(text));
      break;
    case 13:  // a line of the alarm list
      window.QenCalc1->NotifyAlarmLine(platform::FromCp1251(text));
      break;
    case 14:  // the result of a password check: up to 10 the slot found (-1 none) for its own code, then
              // slots 0..4 found for code 9
      window.CheckedParol(with <= 10 ? with - 1 : 9, with <= 10 ? with - 1 : with - 11);
      break;
    case 15: window.PostRefreshCode(1); break;
    default: Click(window, what); break;
  }
  Deliver();
}

bool TakesText(uint8_t step) { return (step & 15) >= 10 && (step & 15) <= 13; }

// ---- Where the files land ------------------------------------------------------------------

// The files a window leaves, checked: nothing outside the root changed, no
// stored file (one of the input's) became a folder or a link.
TTree CheckFiles(const TTree& before, const TTree& outside) {
  Check(OutsideRoot() == outside, "a window wrote outside the station's root");
  TTree after = Tree(platform::QenRoot());
  for (const auto& [path, entry] : before) {
    if (entry.front() != kFileEntry) continue;
    const auto found = after.find(path);
    Check(found == after.end() || found->second.front() == kFileEntry, "a stored file became a folder or a link");
  }
  return after;
}

// One twin through the steps: its readouts after each, and the files it leaves.
struct TRun {
  std::vector<TReadout> Readouts;
  TTree Files;
};

// The twin whose pages are made late, or (given the late twin's run) the
// one whose pages were made at once, read where the late twin had its pages.
TRun RunTwin(const std::vector<std::string>& parts, const TRun* late) {
  const bool early = late != nullptr;
  WriteFiles(parts);
  const auto before = Tree(platform::QenRoot());
  const auto outside = OutsideRoot();
  TRun run;
  {
    TFQen window;
    // No poll cycle of the line: its cycles are the input's.
    window.FelLam1->ExecSet("CmdPauze 1");
    if (early) {
      window.RpPageBuilt();
      window.MgPageBuilt();
      window.TrendBuilt();
      window.ConstBuilt();
      window.SoobBuilt();
      window.ObmenBuilt();
      window.DopBuilt();
      window.ZvukBuilt();
    }
    window.show();
    Deliver();
    const auto read = [&] {
      run.Readouts.push_back(Read(window, early ? &late->Readouts[run.Readouts.size()] : nullptr));
    };
    read();
    const std::string& steps = parts[0];
    std::size_t text = kFirstText;
    for (std::size_t i = 0; i < steps.size() && i < kSteps; ++i) {
      const auto step = static_cast<uint8_t>(steps[i]);
      const bool takes = TakesText(step);
      Step(window, step, takes && text < parts.size() ? parts[text] : std::string());
      if (takes) ++text;
      read();
    }
  }
  Deliver();
  run.Files = CheckFiles(before, outside);
  return run;
}

// Where the twins differ: which step, which page, which line.
void CheckSame(const TRun& late, const TRun& early) {
  for (std::size_t k = 0; k < late.Readouts.size(); ++k)
    for (const auto& [page, lines] : late.Readouts[k]) {
      const std::vector<std::string>& twin = early.Readouts[k].at(page);
      if (lines == twin) continue;
      std::size_t n = 0;
      while (n < lines.size() && n < twin.size() && lines[n] == twin[n]) ++n;
      std::fprintf(stderr, "after step %zu, page %s, control line %zu:\n  made late: %s\n  made at once: %s\n", k,
                   page.c_str(), n, n < lines.size() ? lines[n].c_str() : "(none)",
                   n < twin.size() ? twin[n].c_str() : "(none)");
      Check(false, "a page made on first show reads otherwise than one made at once");
    }
  if (late.Files == early.Files) return;
  for (const auto& [path, bytes] : late.Files) {
    const auto twin = early.Files.find(path);
    if (twin == early.Files.end() || twin->second != bytes) std::fprintf(stderr, "differs: %s\n", path.c_str());
  }
  for (const auto& [path, bytes] : early.Files)
    if (!late.Files.contains(path)) std::fprintf(stderr, "only made at once: %s\n", path.c_str());
  Check(false, "a window with pages made on first show leaves other files than one with them made at once");
}

}  // namespace

int LatePages(const uint8_t* data, std::size_t size) {
  Sandbox();
  static const bool standing = StopStationClock();
  if (!standing) {
    static const bool said = (std::fprintf(stderr, "latepages: the station clock already runs in this process; "
                                                   "the twins are compared in a process of their own\n"),
                              true);
    (void)said;
    return 0;
  }
  EnsureWidgets();
  const std::vector<std::string> parts = Parts(data, size, kFirstText + kTexts);
  const TRun late = RunTwin(parts, nullptr);
  const TRun early = RunTwin(parts, &late);
  CheckSame(late, early);
  return 0;
}

}  // namespace fuzz
