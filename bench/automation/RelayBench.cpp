// The relay that stands between an automation server's connection and the
// bus (automation/BusRelay.h), against a direct connection on the same
// bus: the round trip of a GetStrData to the echo service of bench/support
// through each, call by call, the direct one as the floor. One row with a
// small reply and one with a reply of the size of a full station's
// GetAllData. And the relay's share of a server's start: its set-up, the
// connection's handshake through it and the taking of a name, against the
// same connection and name taken directly.
#include <benchmark/benchmark.h>

#include <QDBusConnectionInterface>
#include <QDBusReply>

#include <csignal>
#include <string>

#include "automation/BusRelay.h"
#include "bench/support/AutomationRig.h"
#include "bench/support/Floor.h"

namespace {

const QString kEchoName = QStringLiteral("bench.RelayEcho");

// The one bus of this process (the connection to it lives as long as the
// process), with the echo service on it.
TAutomationRig& Rig() {
  static TAutomationRig rig;
  return rig;
}

// The size of the reply of a call; 0 when it failed.
qsizetype ReplySize(QDBusConnection& bus, const QDBusMessage& call) {
  const QDBusMessage reply = bus.call(call);
  return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString().size() : 0;
}

void BM_RelayRoundTrip(benchmark::State& state) {
  TAutomationRig& rig = Rig();
  auto echo = rig.StartEcho(kEchoName);
  if (echo == nullptr) return state.SkipWithError("the echo service did not start");
  QDBusMessage hold = QDBusMessage::createMethodCall(kEchoName, QStringLiteral("/Echo"), QStringLiteral("bench.IEcho"),
                                                     QStringLiteral("Hold"));
  hold << QString(static_cast<qsizetype>(state.range(0)), QLatin1Char('x'));
  rig.Bus().call(hold);

  const std::string address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").toStdString();
  {
    // A relay as the server has it, whose owner measures nothing.
    platform::BusRelay relay(
        address, {[](const platform::BusHeader&) { return false; }, [](const platform::BusFrames::Swallowed&) {}}, {});
    QDBusConnection direct = QDBusConnection::connectToBus(QString::fromStdString(address), QStringLiteral("direct"));
    QDBusConnection relayed =
        QDBusConnection::connectToBus(QString::fromStdString(relay.Address()), QStringLiteral("relayed"));
    const QDBusMessage call = rig.GetStrDataCall(TAutomationRig::Echo(kEchoName), QStringLiteral("GetAllData"));
    if (!relay.Ok() || ReplySize(relayed, call) != state.range(0) || ReplySize(direct, call) != state.range(0)) {
      state.SkipWithError("a connection failed");
    } else {
      RunAgainstFloor(
          state, [&] { benchmark::DoNotOptimize(ReplySize(relayed, call)); },
          [&] { benchmark::DoNotOptimize(ReplySize(direct, call)); }, 1);
      state.SetLabel(std::to_string(state.range(0) / 1024) + " kB reply");
    }
    // Both go before the relay they may run through.
    QDBusConnection::disconnectFromBus(QStringLiteral("relayed"));
    QDBusConnection::disconnectFromBus(QStringLiteral("direct"));
  }
  echo->Kill(SIGTERM);
  echo->Wait();
}
BENCHMARK(BM_RelayRoundTrip)->Arg(16)->Arg(300 << 10)->UseManualTime()->Unit(benchmark::kMicrosecond);

// What the automation server does with the bus at its start: a connection
// (through a fresh relay, or directly as the floor), its handshake, the
// taking of its name and the connection's end. A name of its own each time:
// the bus lets a name go only once it has seen its last owner leave.
bool ConnectAndOwn(const std::string& address, const QString& prefix) {
  static int round = 0;
  const QString name = prefix + QString::number(++round);
  QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), name);
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> owned =
      bus.isConnected() ? bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                                           QDBusConnectionInterface::DontAllowReplacement)
                        : QDBusReply<QDBusConnectionInterface::RegisterServiceReply>();
  QDBusConnection::disconnectFromBus(name);
  return owned.isValid() && owned.value() == QDBusConnectionInterface::ServiceRegistered;
}

void BM_RelaySetUp(benchmark::State& state) {
  Rig();
  const std::string address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").toStdString();
  const auto relayed = [&] {
    platform::BusRelay relay(
        address, {[](const platform::BusHeader&) { return false; }, [](const platform::BusFrames::Swallowed&) {}}, {});
    return relay.Ok() && ConnectAndOwn(relay.Address(), QStringLiteral("bench.RelaySetUp.relayed"));
  };
  const auto direct = [&] { return ConnectAndOwn(address, QStringLiteral("bench.RelaySetUp.direct")); };
  if (!relayed() || !direct()) return state.SkipWithError("a connection or its name failed");
  RunAgainstFloor(
      state, [&] { benchmark::DoNotOptimize(relayed()); }, [&] { benchmark::DoNotOptimize(direct()); }, 1);
  state.SetLabel("connection, handshake and name");
}
BENCHMARK(BM_RelaySetUp)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
