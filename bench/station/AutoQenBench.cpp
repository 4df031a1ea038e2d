// The station program as automation clients meet it, each figure beside its
// floor on the same private bus: a small GetStrData and GetAllData of a full
// station (13 lines, every ring full at the program's sizes) against the echo service
// of bench/support returning the same bytes; and the start-up to the first
// answered call with the peak memory, of a new and of a full station,
// against the echo service's own.
#include <benchmark/benchmark.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <string>

#include "bench/support/AutomationRig.h"
#include "bench/support/Floor.h"
#include "bench/support/FullStation.h"

namespace {

using testsupport::ChildProcess;

const QString kEchoName = QStringLiteral("bench.Echo");

// The one bus of this process (the connection to it lives as long as the
// process), with Qen and the echo service on it.
TAutomationRig& Rig() {
  static TAutomationRig rig;
  return rig;
}

// Qen's files: a new station has none, a full one is saved by an engine of
// this process first, its rings at the sizes the program builds (rings of
// other sizes would not fit, and the program would set them aside) and
// stamped up to now.
class TStationRig {
 public:
  explicit TStationRig(bool full) {
    std::filesystem::remove_all(rig_.Env().root() + "/c");
    if (full) {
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
  void StopQen() {
    if (qen_ == nullptr) return;
    qen_->Kill(SIGTERM);
    qen_->Wait();
    qen_.reset();
  }
  pid_t QenPid() const { return qen_->Pid(); }

  TAutomationRig& Rig() { return rig_; }

 private:
  // The program renames a stored file it does not take to "name.yyyymmdd_hhnnss".
  bool NoneSetAside() const {
    const std::regex setAside(R"(.*\.\d{8}_\d{6})");
    for (const auto& f : std::filesystem::recursive_directory_iterator(rig_.Env().root()))
      if (std::regex_match(f.path().filename().string(), setAside)) return false;
    return true;
  }

  TAutomationRig& rig_ = ::Rig();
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
  for (auto _ : state) benchmark::DoNotOptimize(rig.Call(call).size());
  const double floor = SecondsPerCall(state.iterations(), [&] { benchmark::DoNotOptimize(rig.Call(echo).size()); });
  ReportFloor(state, floor, std::to_string(reply.toUtf8().size() / 1024) + " kB reply");
  station.StopQen();
}

void BM_QenGetStrDataSmall(benchmark::State& state) { RoundTrip(state, false, "GetCntRepData"); }
BENCHMARK(BM_QenGetStrDataSmall)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);

void BM_QenGetAllDataFull(benchmark::State& state) { RoundTrip(state, true, "GetAllData"); }
BENCHMARK(BM_QenGetAllDataFull)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

// From the start of the program to the reply of its first call, with the
// peak memory of the program then; the echo service the same way.
void BM_QenStartUp(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  TStationRig station(full);
  TAutomationRig& rig = station.Rig();
  double peak = 0, echoPeak = 0;
  for (auto _ : state) {
    TCallee qen;
    if (!station.StartQen(qen) || rig.Call(rig.GetStrDataCall(qen, QStringLiteral("GetCntRepData"))).isEmpty()) {
      state.SkipWithError("no reply, or Qen set its files aside");
      break;
    }
    state.PauseTiming();
    peak = TAutomationRig::PeakKiB(station.QenPid());
    station.StopQen();
    state.ResumeTiming();
  }
  const double floor = SecondsPerCall(state.iterations(), [&] {
    auto echo = rig.StartEcho(kEchoName);
    if (echo == nullptr) return;
    rig.Call(rig.GetStrDataCall(TAutomationRig::Echo(kEchoName), QStringLiteral("GetCntRepData")));
    echoPeak = TAutomationRig::PeakKiB(echo->Pid());
    echo->Kill(SIGTERM);
    echo->Wait();
  });
  state.counters["peak_MB"] = peak / 1024;
  state.counters["echo_peak_MB"] = echoPeak / 1024;
  ReportFloor(state, floor,
              std::string(full ? "full" : "new") + " station, peak " + std::to_string(static_cast<int>(peak / 1024)) +
                  " MB (echo " + std::to_string(static_cast<int>(echoPeak / 1024)) + " MB)");
}
BENCHMARK(BM_QenStartUp)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
