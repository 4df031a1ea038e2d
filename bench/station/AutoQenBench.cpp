// The station program as automation clients meet it, each figure beside its
// floors on the same private bus: a small GetStrData and GetAllData of a full
// station (13 lines, every ring full at the program's sizes) against the echo
// service of bench/support returning the same bytes, call by call on one
// connection; and the start-up to the first answered call with the peak
// memory, of a new and of a full station, against the echo service's and a
// minimal Qt window program's, start by start.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/AutomationRig.h"
#include "bench/support/Floor.h"
#include "bench/support/FullStation.h"

namespace {

using testsupport::ChildProcess;

const QString kEchoName = QStringLiteral("bench.Echo");

// The one bus of this process (the connection to it lives as long as the
// process), with Qen and the floors on it.
TAutomationRig& Rig() {
  static TAutomationRig rig;
  return rig;
}

// Qen's files: a new station has none, a full one is saved by an engine of
// this process first, its rings at the sizes the program builds (rings of
// other sizes would not fit, and the program would set them aside) and
// stamped up to now. Laid anew before each start, since the program saves
// its files when it ends: nothing of an earlier run stays, its window's
// place and size in final.ini among it (a run on a smaller screen would
// have Qen open smaller, and its memory read less than an operator's copy
// has).
class TStationRig {
 public:
  explicit TStationRig(bool full) : full_(full) { Lay(); }

  void Lay() {
    for (const auto& entry : std::filesystem::directory_iterator(rig_.Env().root()))
      std::filesystem::remove_all(entry.path());
    if (full_) {
      TQenCalcA engine;
      FillRings(engine, platform::Now());
      engine.SaveAllCst();
    }
  }

  // Qen serving its class, and an object of it; false when it does not come.
  bool StartQen(TCallee& object) {
    qen_ = rig_.Start({QEN_PROGRAM_PATH}, QString::fromStdString(platform::kAutoQen.BusName()));
    if (qen_ == nullptr) return false;
    object = rig_.CreateObject(platform::kAutoQen);
    return !object.path.isEmpty() && NoneSetAside();
  }
  // True unless the program set a stored file aside, renamed to "name.yyyymmdd_hhnnss".
  bool NoneSetAside() const {
    const std::regex setAside(R"(.*\.\d{8}_\d{6})");
    for (const auto& f : std::filesystem::recursive_directory_iterator(rig_.Env().root()))
      if (std::regex_match(f.path().filename().string(), setAside)) return false;
    return true;
  }
  void StopQen() {
    if (qen_ == nullptr) return;
    qen_->Kill(SIGTERM);
    qen_->Wait();
    qen_.reset();
  }

  TAutomationRig& Rig() { return rig_; }

 private:
  TAutomationRig& rig_ = ::Rig();
  bool full_;
  std::unique_ptr<ChildProcess> qen_;
};

// The round trip of `command` to Qen against the echo of its reply.
void RoundTrip(benchmark::State& state, bool full, const char* command) {
  TStationRig station(full);
  TAutomationRig& rig = station.Rig();
  TCallee qen;
  auto echoProgram = rig.StartEcho(kEchoName);
  if (!station.StartQen(qen) || echoProgram == nullptr) return state.SkipWithError("Qen or the echo did not start, or Qen set its files aside");
  const QDBusMessage call = rig.GetStrDataCall(qen, QString::fromLatin1(command));
  const QString reply = rig.Call(call);
  QDBusMessage hold = QDBusMessage::createMethodCall(kEchoName, QStringLiteral("/Echo"), QStringLiteral("bench.IEcho"),
                                                     QStringLiteral("Hold"));
  hold << reply;
  rig.Bus().call(hold);
  const QDBusMessage echo = rig.GetStrDataCall(TAutomationRig::Echo(kEchoName), QString::fromLatin1(command));
  if (reply.isEmpty() || rig.Call(echo) != reply) state.SkipWithError("no reply, or the echo differs");
  RunAgainstFloor(
      state, [&] { benchmark::DoNotOptimize(rig.Call(call).size()); },
      [&] { benchmark::DoNotOptimize(rig.Call(echo).size()); }, 1);
  state.SetLabel(std::to_string(reply.toUtf8().size() / 1024) + " kB reply");
  station.StopQen();
}

void BM_QenGetStrDataSmall(benchmark::State& state) { RoundTrip(state, false, "GetCntRepData"); }
BENCHMARK(BM_QenGetStrDataSmall)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_QenGetAllDataFull(benchmark::State& state) { RoundTrip(state, true, "GetAllData"); }
BENCHMARK(BM_QenGetAllDataFull)->UseManualTime()->Unit(benchmark::kMillisecond);

// One start of a program to the reply of its first call (an object made by
// its factory, then "GetCntRepData") and its end: the seconds to the reply,
// and the peak memory read two seconds after it (what start-up took and
// kept by then). `start` starts the program and gives it once it owns its
// bus name, `object` makes its object.
struct TStart {
  double seconds = 0;
  double peakMiB = 0;
  QString reply;
};

template <class Start, class Object>
TStart StartOnce(TAutomationRig& rig, Start start, Object object) {
  TStart run;
  const auto begin = std::chrono::steady_clock::now();
  const std::unique_ptr<ChildProcess> program = start();
  if (program == nullptr) return run;
  const TCallee callee = object();
  if (!callee.path.isEmpty()) run.reply = rig.Call(rig.GetStrDataCall(callee, QStringLiteral("GetCntRepData")));
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  run.peakMiB = TAutomationRig::PeakKiB(program->Pid()) / 1024;
  program->Kill(SIGTERM);
  program->Wait();
  return run;
}

// Median and range of peak memories.
std::string MiB(const std::vector<double>& peaks) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f MiB (%.1f-%.1f)", TFloorRatios::Percentile(peaks, 50),
                TFloorRatios::Percentile(peaks, 0), TFloorRatios::Percentile(peaks, 100));
  return text;
}

// The offscreen platform's screen is 800 x 800 unless told otherwise: Qen
// would open smaller than its form at a first start and scale every control
// down, which the floor (always 1366 x 768) never does. While this lives,
// the programs started run on a screen of an operator's size, where Qen
// opens at the size its form is laid out for, as the floor does.
class TOperatorScreen {
 public:
  explicit TOperatorScreen(const std::string& folder) : before_(qgetenv("QT_QPA_PLATFORM")) {
    // The programs run offscreen when told so, or when there is no display.
    const bool display = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (before_ != "offscreen" && !(before_.isEmpty() && !display)) return;
    const std::string file = folder + "/screen.json";
    std::ofstream(file) << R"({"screens": [{"name": "operator", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                        << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + file.c_str());
  }
  ~TOperatorScreen() {
    if (before_.isEmpty())
      qunsetenv("QT_QPA_PLATFORM");
    else
      qputenv("QT_QPA_PLATFORM", before_);
  }
  TOperatorScreen(const TOperatorScreen&) = delete;
  TOperatorScreen& operator=(const TOperatorScreen&) = delete;

 private:
  QByteArray before_;
};

// Start-up of Qen, of the echo service and of the minimal Qt window program
// (bench/support), the floors answering with Qen's text; a round of the
// three an iteration, their order turning each round. A first round, not
// counted, brings the programs' files into memory and gives the text.
void BM_QenStartUp(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  TStationRig station(full);
  TAutomationRig& rig = station.Rig();
  const TOperatorScreen screen(rig.Env().dir());
  const QString qenName = QString::fromStdString(platform::kAutoQen.BusName());
  const QString qtName = QStringLiteral("bench.QtWindow");
  QString text;
  const std::function<TStart()> programs[] = {
      [&] {
        station.Lay();
        TStart run = StartOnce(
            rig, [&] { return rig.Start({QEN_PROGRAM_PATH}, qenName); },
            [&] { return rig.CreateObject(platform::kAutoQen); });
        if (!station.NoneSetAside()) run.reply.clear();
        return run;
      },
      [&] {
        return StartOnce(
            rig, [&] { return rig.StartEcho(kEchoName, text); }, [&] { return rig.CreateEchoObject(kEchoName); });
      },
      [&] {
        return StartOnce(
            rig, [&] { return rig.Start({BENCH_QT_WINDOW_PATH, qtName.toStdString(), text.toStdString()}, qtName); },
            [&] { return rig.CreateEchoObject(qtName); });
      },
  };
  constexpr int kPrograms = static_cast<int>(std::size(programs));
  text = programs[0]().reply;
  for (int p = 1; p < kPrograms; ++p) programs[p]();
  TFloorRatios echo("echo"), qtWindow("minimal Qt");
  std::vector<double> peaks[kPrograms];
  int round = 0;
  for (auto _ : state) {
    TStart runs[kPrograms];
    for (int k = 0; k < kPrograms; ++k) {
      const int p = (round + k) % kPrograms;
      runs[p] = programs[p]();
    }
    ++round;
    if (text.isEmpty() || runs[0].reply != text || runs[1].reply != text || runs[2].reply != text) {
      state.SkipWithError("a program did not answer with Qen's text, or Qen set its files aside");
      break;
    }
    state.SetIterationTime(runs[0].seconds);
    echo.Add(runs[0].seconds, runs[1].seconds);
    qtWindow.Add(runs[0].seconds, runs[2].seconds);
    for (int p = 0; p < kPrograms; ++p) peaks[p].push_back(runs[p].peakMiB);
  }
  echo.Report(state);
  qtWindow.Report(state);
  state.counters["peak_MiB"] = TFloorRatios::Percentile(peaks[0], 50);
  state.counters["peak_MiB:minimal Qt"] = TFloorRatios::Percentile(peaks[2], 50);
  state.SetLabel(std::string(full ? "full" : "new") + " station, peak " + MiB(peaks[0]) + ", minimal Qt " +
                 MiB(peaks[2]) + ", echo " + MiB(peaks[1]));
}
BENCHMARK(BM_QenStartUp)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

}  // namespace
