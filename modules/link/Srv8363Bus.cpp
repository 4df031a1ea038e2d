/*
 * Reaches the link-board server over the session D-Bus. Srv8363Bus turns each TSrv8363 property
 * access into a blocking org.freedesktop.DBus.Properties Get or Set call on the server's object,
 * each with a two-second time-out. InstallSrv8363Bus gives tp9171 a factory that checks the
 * session bus and the server's registration before it makes such an object, so ConnectSrv8363 gets
 * null when the server is absent. Failed calls are not reported: reads fall back to null values,
 * and writes are simply lost.
 */
#include "modules/link/Srv8363Bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

#include "modules/link/Srv8363.h"

namespace {

const QString kService = QString::fromLatin1(tp9171::kSrv8363Name);
const QString kPath = QStringLiteral("/My8363");
// The interface name equals the service name; each Properties call passes it as its first
// argument.
const QString kInterface = kService;
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// A server that does not answer within this time counts as not answering.
constexpr int kCallTimeoutMs = 2000;

class Srv8363Bus final : public TSrv8363 {
 public:
  explicit Srv8363Bus(QDBusConnection bus) : bus_(std::move(bus)) {}

  int32_t Appl() override { return Get("Appl_8363").toInt(); }
  void SetBusy(int32_t id) override { Set("Busy_8363", id); }
  int32_t GetBusy() override { return Get("Busy_8363").toInt(); }
  void SetCnl(int32_t line) override { Set("Cnl_8363", line); }
  void SetAddr(int32_t sub) override { Set("Addr_8363", sub); }
  bool GetOpen() override { return Get("Open_8363").toBool(); }
  void SetOpen(bool open) override { Set("Open_8363", open); }
  int32_t BaudBus() override { return Get("BaudBus_8363").toInt(); }
  void SetCmd(int32_t cmd) override { Set("CMD_8363", cmd); }
  void SetSendMessage(const std::string& bytes) override {
    // The bytes are copied together with their length, so zero bytes inside the message travel
    // too, as a D-Bus byte array.
    Set("SendMessage_8363", QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  }
  void SetRecvMessage(const std::string& text) override { Set("RecvMessage_8363", QString::fromStdString(text)); }
  std::string GetRecvMessage() override { return Get("RecvMessage_8363").toString().toStdString(); }

 private:
  // A failed call reads as a null value: 0, false, empty.
  QVariant Get(const char* name) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
    call << kInterface << QString::fromLatin1(name);
    // The call blocks, so a server that hangs stalls the calling thread for at most two seconds
    // per property access.
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    // Properties.Get wraps the value in a variant, and it is unwrapped here. A null QVariant from
    // a failed call reads as 0 or false through the callers' toInt or toBool.
    return reply.arguments().first().value<QDBusVariant>().variant();
  }

  void Set(const char* name, const QVariant& value) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Set"));
    call << kInterface << QString::fromLatin1(name) << QVariant::fromValue(QDBusVariant(value));
    // The reply is dropped, so a failed write is noticed only by reading back, as SrvLock does
    // with Busy_8363.
    bus_.call(call, QDBus::Block, kCallTimeoutMs);
  }

  QDBusConnection bus_;
};

}  // namespace

void InstallSrv8363Bus() {
  tp9171::SetSrv8363Factory([]() -> std::unique_ptr<TSrv8363> {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Null when the session bus is down or the service is not registered; the server then counts
    // as unreachable.
    if (!bus.isConnected() || bus.interface() == nullptr || !bus.interface()->isServiceRegistered(kService)) return nullptr;
    return std::make_unique<Srv8363Bus>(bus);
  });
}
