// One automation round trip: GetStrData from another process's point of
// view, over a private session bus to the test suite's fake server.
#include <benchmark/benchmark.h>

#include "bench/support/AutomationRig.h"
#include "tests/support/Programs.h"

namespace {

using testsupport::ChildProcess;

TAutomationRig& TheRig() {
  static TAutomationRig rig(platform::kAutoQen, {testsupport::FakeServerPath()},
                            [](ChildProcess& server) { server.AwaitLine("ready"); });
  return rig;
}

void BM_GetStrDataRoundTrip(benchmark::State& state) {
  TAutomationRig& rig = TheRig();
  const QDBusMessage call = rig.GetStrDataCall(QStringLiteral("Bulk %1").arg(state.range(0)));
  for (auto _ : state) {
    const QDBusMessage reply = rig.Bus().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage) {
      state.SkipWithError("the call failed");
      break;
    }
    benchmark::DoNotOptimize(reply.arguments().value(0).toString().size());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
// Reply texts of a short answer and of a large section.
BENCHMARK(BM_GetStrDataRoundTrip)->Arg(16)->Arg(16384)->UseRealTime();

}  // namespace
