// The station window's refresh of its pages after a poll cycle, for 13
// lines: the operational page, the accumulated and instantaneous grids, the
// trend chart and the constants page's leading instruments; the pages alone,
// and with the window painting what changed, as the operator sees it;
// and the window's scaling pass when its size changes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabWidget>
#include <memory>

#include "engine/QenCalcA.h"
#include "exchange/FelLam.h"
#include "station/UQen.h"
#include "station/pages/ConstPage.h"
#include "station/pages/MgGridModel.h"
#include "station/pages/MgnDataPage.h"
#include "station/pages/OperPage.h"
#include "station/pages/RepDataPage.h"
#include "station/pages/TrendPage.h"

namespace {

// A window laid out for 13 lines, its module line closed, with values in every line.
std::unique_ptr<TFQen> StationOf13Lines() {
  auto window = std::make_unique<TFQen>();
  window->QenCalc1->SetCstSum(1, 13);
  window.reset();
  window = std::make_unique<TFQen>();
  // No poll cycle and no worker thread beside the measurement.
  window->FelLam1->ExecSet("CmdPauze 1");
  window->FelLam1->ExecSet("CmdOpenPribor 0");
  TQenCalcA& engine = *window->QenCalc1;
  for (int line = 0; line < 13; ++line)
    for (int item = 0; item < 13; ++item) engine.SetMgnDataTpr(line, item, 100.0 * line + item + 0.123);
  for (int item = 0; item < 14; ++item) engine.SetMgnDataSum(item, 10.0 * item + 0.456);
  engine.D.FlagAlarmTpr[4].FnuOut = 1;
  return window;
}

// The pages' share of one full refresh.
void RefreshPages(TFQen& window) {
  window.Oper->Refresh();
  window.Trend->ShowGauges();
  benchmark::DoNotOptimize(window.Oper->ShowStates());
  window.RpPage->Refresh();
  window.MgPage->Refresh();
  window.Const->Refresh(window.MgPage->Model->LeadDns(), window.MgPage->Model->LeadVsk());
  window.Trend->Refresh();
  window.Oper->ShowInstant();
}

void BM_RefreshPages(benchmark::State& state) {
  const auto window = StationOf13Lines();
  for (auto _ : state) RefreshPages(*window);
}
BENCHMARK(BM_RefreshPages)->Unit(benchmark::kMicrosecond);

// Refresh and paint of the window at 1366 x 768, on the page of the argument:
// 0 "Оперативные данные", 1 "Мгновенные" above "Тренды", 2 "Накопленные"
// above "Тренды".
void BM_RefreshAndPaint(benchmark::State& state) {
  const auto window = StationOf13Lines();
  window->resize(1366, 768);
  window->show();
  if (state.range(0) > 0) {
    window->PageControl1->setCurrentWidget(window->TabSheet2);
    window->RPPageControl1->setCurrentWidget(state.range(0) == 1 ? window->MgnSheet : window->NakopSheet);
    window->RPPageControl2->setCurrentWidget(window->TrendSheet);
  }
  QApplication::processEvents();
  for (auto _ : state) {
    RefreshPages(*window);
    window->repaint();
  }
}
BENCHMARK(BM_RefreshAndPaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The scaling pass of the shown window at one resize: to the size of the
// argument and back to 1366 x 768, the size the form is laid out for, each
// a pass over every control (the layouts follow later, from the event loop).
// Argument 0 resizes to the size the window has: no pass at all.
void BM_Rescale(benchmark::State& state) {
  const auto window = StationOf13Lines();
  window->resize(TFQen::kDesignSize);
  window->show();
  QApplication::processEvents();
  const QSize sizes[] = {TFQen::kDesignSize, {800, 600}, {1024, 768}, {1920, 1080}};
  const QSize other = sizes[state.range(0)];
  for (auto _ : state) {
    window->resize(other);
    window->resize(TFQen::kDesignSize);
  }
  QApplication::processEvents();
}
BENCHMARK(BM_Rescale)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
