// One automation round trip: GetStrData from another process's point of
// view, over a private session bus to the test suite's fake server.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <memory>

#include "platform/AutomationClass.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Programs.h"
#include "tests/support/TestEnv.h"

namespace {

using namespace testsupport;

// Bus, server and client connection, set up once for every run.
struct Rig {
  Rig() {
    server.AwaitLine("ready");
    const platform::AutomationClass& cls = platform::kAutoQen;
    const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
        QString::fromStdString(cls.BusName()), QString::fromStdString(cls.ClassPath()),
        QString::fromStdString(cls.FactoryInterface()), QStringLiteral("CreateObject")));
    object = reply.arguments().value(0).value<QDBusObjectPath>().path();
    interface = QString::fromStdString(cls.ObjectInterface());
    busName = QString::fromStdString(cls.BusName());
  }

  TestEnv env;
  PrivateBus privateBus{env.dir()};
  ChildProcess server{{FakeServerPath()}};
  int argc = 1;
  char name[6] = "bench";
  char* argv[2] = {name, nullptr};
  QCoreApplication app{argc, argv};
  QDBusConnection bus = QDBusConnection::sessionBus();
  QString busName, object, interface;
};

Rig& TheRig() {
  static Rig rig;
  return rig;
}

void BM_GetStrDataRoundTrip(benchmark::State& state) {
  Rig& rig = TheRig();
  QDBusMessage call = QDBusMessage::createMethodCall(rig.busName, rig.object, rig.interface, "GetStrData");
  call << QStringLiteral("Bulk %1").arg(state.range(0));
  for (auto _ : state) {
    const QDBusMessage reply = rig.bus.call(call);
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
