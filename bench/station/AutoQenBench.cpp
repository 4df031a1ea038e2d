// One automation round trip to the station program: GetStrData("GetAllData")
// from another process, over a private session bus, answered by the engine
// of a running Qen with its whole data section.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <csignal>

#include "platform/AutomationClass.h"
#include "tests/support/AutoClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TestEnv.h"

namespace {

using namespace testsupport;

// Bus, program and client connection, set up once for every run.
struct Rig {
  Rig() {
    const platform::AutomationClass& cls = platform::kAutoQen;
    AutoClient watcher(cls);
    watcher.Call("wait-owned");
    busName = QString::fromStdString(cls.BusName());
    interface = QString::fromStdString(cls.ObjectInterface());
    const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
        busName, QString::fromStdString(cls.ClassPath()), QString::fromStdString(cls.FactoryInterface()),
        QStringLiteral("CreateObject")));
    object = reply.arguments().value(0).value<QDBusObjectPath>().path();
  }
  ~Rig() {
    qen.Kill(SIGTERM);
    qen.Wait();
  }

  TestEnv env;
  PrivateBus privateBus{env.dir()};
  ChildProcess qen{{QEN_PROGRAM_PATH}};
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

void BM_GetAllDataRoundTrip(benchmark::State& state) {
  Rig& rig = TheRig();
  QDBusMessage call = QDBusMessage::createMethodCall(rig.busName, rig.object, rig.interface, "GetStrData");
  call << QStringLiteral("GetAllData");
  qsizetype size = 0;
  for (auto _ : state) {
    const QDBusMessage reply = rig.bus.call(call);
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
