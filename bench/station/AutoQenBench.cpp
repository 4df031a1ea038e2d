// One automation round trip to the station program: GetStrData("GetAllData")
// from another process, over a private session bus, answered by the engine
// of a running Qen with its whole data section.
#include <benchmark/benchmark.h>

#include <csignal>

#include "bench/support/AutomationRig.h"
#include "tests/support/AutoClient.h"

namespace {

using testsupport::AutoClient;
using testsupport::ChildProcess;

// Qen serving its class; at the end it is asked to stop, as a session ends it.
struct QenRig : TAutomationRig {
  QenRig()
      : TAutomationRig(platform::kAutoQen, {QEN_PROGRAM_PATH}, [](ChildProcess&) {
          AutoClient watcher(platform::kAutoQen);
          watcher.Call("wait-owned");
        }) {}
  ~QenRig() {
    Program().Kill(SIGTERM);
    Program().Wait();
  }
};

QenRig& TheRig() {
  static QenRig rig;
  return rig;
}

void BM_GetAllDataRoundTrip(benchmark::State& state) {
  QenRig& rig = TheRig();
  const QDBusMessage call = rig.GetStrDataCall(QStringLiteral("GetAllData"));
  qsizetype size = 0;
  for (auto _ : state) {
    const QDBusMessage reply = rig.Bus().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage) {
      state.SkipWithError("the call failed");
      break;
    }
    size = reply.arguments().value(0).toString().size();
    benchmark::DoNotOptimize(size);
  }
  state.counters["reply_chars"] = static_cast<double>(size);
}
BENCHMARK(BM_GetAllDataRoundTrip)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
