// The station window's refresh of its pages after a poll cycle, for 13
// lines, every value changed: the operational page, the accumulated and
// instantaneous grids, the trend chart and the constants page's leading
// instruments; the pages alone, with the window painting what changed as
// its event loop does, and a switch of pages; and the window's scaling pass
// when its size changes. Each beside its floor: the same window built again
// of Qt's plain widgets (PlainWindow.h), whose cells take the same texts and
// values, whose controls take the same sizes, round by round in the same run.
// And a visit to the exchange monitor, beside the repaint of its place.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabWidget>
#include <memory>
#include <string>

#include "bench/station/PlainWindow.h"
#include "bench/support/Floor.h"
#include "engine/QenCalcA.h"
#include "exchange/FelLam.h"
#include "platform/DateTime.h"
#include "station/UQen.h"
#include "station/pages/ConstPage.h"
#include "station/pages/MgGridModel.h"
#include "station/pages/MgnDataPage.h"
#include "station/pages/OperPage.h"
#include "station/pages/RepDataPage.h"
#include "station/pages/TrendPage.h"

namespace {

// The pages the benchmarks show: 0 "Оперативные данные", 1 "Мгновенные"
// above "Тренды", 2 "Накопленные" above "Тренды".
constexpr int kPages = 3;

// Values in every line, the station and every ring slot; each of the two
// variants gives every value another text.
void Load(TQenCalcA& engine, int variant) {
  const double shift = 1.25 * variant;
  for (int line = 0; line < 13; ++line)
    for (int item = 0; item < 13; ++item) engine.SetMgnDataTpr(line, item, 100.0 * line + item + 0.123 + shift);
  for (int item = 0; item < 14; ++item) engine.SetMgnDataSum(item, 10.0 * item + 0.456 + shift);
  const TDateTime newest = platform::EncodeDateTime(2026, 1, 15, 10, 0, 3);
  for (int range = 0; range < qen::kRangeCount; ++range) {
    int k = 0;
    for (TRepSlot& slot : engine.D.Ring(range)) {
      slot.Time = newest - ++k / 24.0;
      for (int line = 0; line <= qen::kMaxTpr; ++line)
        for (int v = 0; v < TRepData::kCount; ++v) slot.Line[line].Value[v] = 5.0 * (v + 1) + 0.1 * line + 0.01 * k + shift;
    }
  }
}

// What the event loop does next: the posted events, the windows' paint of
// what changed among them.
void Settle() { QCoreApplication::sendPostedEvents(); }

// The pages' share of one full refresh.
void RefreshPages(TFQen& window) {
  window.Oper->Refresh();
  window.TrendBuilt().ShowGauges();
  benchmark::DoNotOptimize(window.Oper->ShowStates());
  window.RpPageBuilt().Refresh();
  window.MgPageBuilt().Refresh();
  window.ConstBuilt().Refresh(window.MgPage->Model->LeadDns(), window.MgPage->Model->LeadVsk());
  window.TrendBuilt().Refresh();
  window.Oper->ShowInstant();
}

// The station window laid out for 13 lines at its design size, its module line
// closed, beside its plain copy: a page of the copy for each page shown,
// and the cells of both variants of the values.
class TWindows {
 public:
  TWindows() {
    station = std::make_unique<TFQen>();
    station->QenCalc1->SetCstSum(1, 13);
    station = std::make_unique<TFQen>();
    // No poll cycle and no worker thread beside the measurement.
    station->FelLam1->ExecSet("CmdPauze 1");
    station->FelLam1->ExecSet("CmdOpenPribor 0");
    station->QenCalc1->D.FlagAlarmTpr[4].FnuOut = 1;
    station->resize(TFQen::kDesignSize);
    station->show();
    plain.Window().show();
    Set(0);
    for (int page = 0; page < kPages; ++page) {
      ShowPage(page);
      plain.AddPage(*station);
    }
    for (const int variant : {0, 1}) {
      Set(variant);
      plain.Capture();
    }
    ShowPage(0);
  }

  // The values of `variant`, the window refreshed.
  void Set(int variant) {
    Load(*station->QenCalc1, variant);
    RefreshPages(*station);
    QApplication::processEvents();
  }

  void ShowPage(int page) {
    if (page == 0) {
      station->PageControl1->setCurrentWidget(station->TabSheet1);
    } else {
      station->PageControl1->setCurrentWidget(station->TabSheet2);
      station->RPPageControl1->setCurrentWidget(page == 1 ? station->MgnSheet : station->NakopSheet);
      station->RPPageControl2->setCurrentWidget(station->TrendSheet);
    }
    plain.SetPage(page);
    QApplication::processEvents();
  }

  std::string Size() const {
    return "13 lines, " + std::to_string(plain.Cells()) + " cells, " + std::to_string(plain.Points()) + " chart points";
  }

  std::unique_ptr<TFQen> station;
  TPlainWindow plain;
};

// Rounds of the refresh of every value, the window (and the copy) painted
// after it when `paint`; between rounds the engine takes the other
// variant's values and whatever is left to paint is painted.
void RefreshRounds(benchmark::State& state, TWindows& w, bool paint) {
  int variant = 0;
  RunAgainstFloor(
      state,
      [&] {
        RefreshPages(*w.station);
        if (paint) Settle();
      },
      [&] {
        w.plain.Show(variant);
        if (paint) Settle();
      },
      1,
      [&] {
        variant = 1 - variant;
        Load(*w.station->QenCalc1, variant);
        Settle();
      });
  state.SetLabel(w.Size());
}

void BM_RefreshPages(benchmark::State& state) {
  TWindows w;
  RefreshRounds(state, w, false);
}
BENCHMARK(BM_RefreshPages)->Unit(benchmark::kMicrosecond)->UseManualTime();

// Refresh and paint of the window on the page of the argument.
void BM_RefreshAndPaint(benchmark::State& state) {
  TWindows w;
  w.ShowPage(static_cast<int>(state.range(0)));
  RefreshRounds(state, w, true);
}
BENCHMARK(BM_RefreshAndPaint)->DenseRange(0, kPages - 1)->Unit(benchmark::kMicrosecond)->UseManualTime();

// From "Оперативные данные" to "Данные для контроля" ("Мгновенные" above
// "Тренды") and back, a switch a round, painted.
void BM_PageSwitch(benchmark::State& state) {
  TWindows w;
  w.ShowPage(1);
  int page = 1;
  RunAgainstFloor(
      state,
      [&] {
        w.station->PageControl1->setCurrentWidget(page == 0 ? w.station->TabSheet1 : w.station->TabSheet2);
        Settle();
      },
      [&] {
        w.plain.SetPage(page);
        Settle();
      },
      1,
      [&] {
        page = 1 - page;
        Settle();
      });
  state.SetLabel(w.Size());
}
BENCHMARK(BM_PageSwitch)->Unit(benchmark::kMicrosecond)->UseManualTime();

// A visit to "Обмен" (below "Мгновенные"), the page already made, from
// "Тренды", painted; between visits the line's traffic changes, as the line
// refreshes it every cycle. Beside the repaint of the tab widget that shows
// the page, as it stands.
void BM_ExchangeVisit(benchmark::State& state) {
  TWindows w;
  w.ShowPage(1);
  TFQen& station = *w.station;
  QTabWidget& pages = *station.RPPageControl2;
  pages.setCurrentWidget(station.ObmenSheet);
  Settle();
  TFelLam& lam = *station.FelLam1;
  int cycle = 0;
  const auto traffic = [&] {
    ++cycle;
    lam.PriemFromLam.Clear();
    lam.SendToClient.Clear();
    for (int module = 1; module <= 60; ++module)
      lam.PriemFromLam.Add("Rp8a " + std::to_string(module) + "  4.125  5.125  6.125  " + std::to_string(cycle));
    for (int value = 1; value <= 400; ++value)
      lam.SendToClient.Add("T" + std::to_string(value) + "=" + std::to_string(value + cycle) + ",125");
    lam.OnRefreshData(&lam, 0);
  };
  TFloorRatios ratios;
  for (auto _ : state) {
    pages.setCurrentWidget(station.TrendSheet);
    traffic();
    Settle();
    const double seconds = SecondsPerCall(1, [&] {
      pages.setCurrentWidget(station.ObmenSheet);
      Settle();
    });
    state.SetIterationTime(seconds);
    ratios.Add(seconds, SecondsPerCall(1, [&] { pages.repaint(); }));
  }
  ratios.Report(state);
}
BENCHMARK(BM_ExchangeVisit)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The scaling pass of the shown window at one resize: to the size of the
// argument and back to the size the form is laid out for, each a pass over
// every control (the layouts follow later, from the event loop). Beside the
// plain copy taking the same sizes, each control's place and font scaled by
// hand.
void BM_Rescale(benchmark::State& state) {
  TWindows w;
  const QSize sizes[] = {{800, 600}, {1024, 768}, {1920, 1080}};
  const QSize other = sizes[state.range(0)];
  RunAgainstFloor(
      state,
      [&] {
        w.station->resize(other);
        w.station->resize(TFQen::kDesignSize);
      },
      [&] {
        w.plain.Scale(other);
        w.plain.Scale(TFQen::kDesignSize);
      },
      0, Settle);
  state.SetLabel(std::to_string(w.plain.Controls()) + " controls, to " + std::to_string(other.width()) + "x" +
                 std::to_string(other.height()));
}
BENCHMARK(BM_Rescale)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
