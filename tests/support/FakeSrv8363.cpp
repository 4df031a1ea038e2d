/*
 * Serves D-Bus property Get and Set calls on a private session-bus connection, keeping every value
 * in one State that the test-side object and the bus object share. The constructor starts a
 * thread, moves the virtual object onto it, and registers the path and then the service name. Each
 * property access is handled under the state mutex, recorded in `calls` and answered. Setting
 * RecvMessage_8363 is the step that turns a stored rate message into the selected line's rate and
 * an OK reply, so CMD_8363 and SendMessage_8363 must be set before it. The destructor unregisters
 * and disconnects before it stops the thread.
 */
#include "tests/support/FakeSrv8363.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QThread>
#include <algorithm>
#include <array>
#include <deque>
#include <mutex>

namespace testsupport {

namespace {
const QString kService = QStringLiteral("srv8363.My8363");
const QString kPath = QStringLiteral("/My8363");
const QString kConnection = QStringLiteral("fakesrv8363");
// Indexed by the low three bits of a rate message's second byte, so code 3 gives 9600 and code 11
// also gives 9600.
const int32_t kRates[8] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
}  // namespace

struct FakeSrv8363::State {
  mutable std::mutex mutex;
  int32_t cnl = 1;
  int32_t cmd = 0;
  QByteArray message;
  QString recv;
  bool refuse = false;
  int32_t busy = 0;             // the client holding the busy lock, 0 none
  std::deque<int32_t> waiting;  // clients that asked for it, in turn
  // Slots 1 to 4 are the lines; slot 0 takes every access made while Cnl_8363 is outside 1..4, and
  // Line() never reports it.
  std::array<LineState, 5> lines{};
  std::vector<std::string> calls;
  QThread thread;
};

namespace {

class Object final : public QDBusVirtualObject {
 public:
  explicit Object(std::shared_ptr<FakeSrv8363::State> state) : state_(std::move(state)) {}

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QList<QVariant> args = message.arguments();
    // A property call carries the interface name and then the property name; any other call is
    // left unhandled for the connection to answer.
    if (message.interface() != QStringLiteral("org.freedesktop.DBus.Properties") || args.size() < 2) return false;
    const QString name = args[1].toString();
    // Held across the record, the change and the reply, so a reader of Calls() or Line() sees a
    // call together with its effect.
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (message.member() == QStringLiteral("Get")) {
      state_->calls.push_back("Get " + name.toStdString());
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(Get(name)))));
      return true;
    }
    if (message.member() == QStringLiteral("Set") && args.size() == 3) {
      const QVariant value = qvariant_cast<QDBusVariant>(args[2]).variant();
      state_->calls.push_back("Set " + name.toStdString() + " " + value.toString().toStdString());
      Set(name, value);
      connection.send(message.createReply());
      return true;
    }
    return false;
  }

 private:
  FakeSrv8363::LineState& Selected() { return state_->lines[state_->cnl >= 1 && state_->cnl <= 4 ? state_->cnl : 0]; }

  QVariant Get(const QString& name) {
    if (name == QStringLiteral("Appl_8363")) return 7;
    if (name == QStringLiteral("Busy_8363")) return state_->busy;
    if (name == QStringLiteral("Open_8363")) return Selected().open;
    if (name == QStringLiteral("BaudBus_8363")) return Selected().baud;
    if (name == QStringLiteral("RecvMessage_8363")) return state_->recv;
    return 0;
  }

  // The busy lock goes to the clients that ask, one at a time in their turn.
  void SetBusy(int32_t id) {
    // A positive id asks for the lock and a negative one gives it back: with busy 5 and waiting
    // [7], setting -5 hands the lock to 7; setting -7 while 7 only waits drops it from the queue;
    // an id that asks twice is queued twice.
    if (id > 0) {
      if (state_->busy == 0) state_->busy = id;
      else state_->waiting.push_back(id);
    } else if (state_->busy == -id) {
      state_->busy = state_->waiting.empty() ? 0 : state_->waiting.front();
      if (!state_->waiting.empty()) state_->waiting.pop_front();
    } else {
      std::erase(state_->waiting, -id);
    }
  }

  void Set(const QString& name, const QVariant& value) {
    if (name == QStringLiteral("Busy_8363")) SetBusy(value.toInt());
    else if (name == QStringLiteral("Cnl_8363")) state_->cnl = value.toInt();
    else if (name == QStringLiteral("CMD_8363")) state_->cmd = value.toInt();
    else if (name == QStringLiteral("SendMessage_8363")) state_->message = value.toByteArray();
    else if (name == QStringLiteral("Open_8363")) Selected().open = value.toBool();
    else if (name == QStringLiteral("RecvMessage_8363")) {
      // Clearing the reply is what consumes the stored message: a two-byte message under CMD_8363
      // 6 sets the selected line's rate and leaves OK, unless rates are refused; any other message
      // is dropped with no reply.
      state_->recv.clear();
      // The board acknowledges a rate message as soon as the reply is cleared.
      const QByteArray& m = state_->message;
      if (state_->cmd == 6 && m.size() == 2 && !state_->refuse) {
        Selected().baud = kRates[static_cast<uint8_t>(m[1]) & 7];
        state_->recv = QStringLiteral("OK");
      }
      state_->message.clear();
    }
  }

  std::shared_ptr<FakeSrv8363::State> state_;
};

}  // namespace

FakeSrv8363::FakeSrv8363() : state_(std::make_shared<State>()) {
  state_->thread.start();
  // Handed to the bus as a raw pointer; the thread's finished signal deletes it later.
  auto* object = new Object(state_);
  object->moveToThread(&state_->thread);
  QObject::connect(&state_->thread, &QThread::finished, object, &QObject::deleteLater);
  QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection);
  // Short-circuited, so no service name is taken when the connection or the object registration
  // fails.
  registered_ = bus.isConnected() && bus.registerVirtualObject(kPath, object) && bus.registerService(kService);
}

FakeSrv8363::~FakeSrv8363() {
  {
    // Scoped so that this handle is gone before the named connection is dropped.
    QDBusConnection bus(kConnection);
    bus.unregisterService(kService);
    bus.unregisterObject(kPath);
  }
  QDBusConnection::disconnectFromBus(kConnection);
  // The thread stops only after the bus no longer reaches the object; its finished signal then
  // deletes the object.
  state_->thread.quit();
  state_->thread.wait();
}

FakeSrv8363::LineState FakeSrv8363::Line(int n) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // Returns a copy taken under the lock; a number outside 1..4 reads as a closed line of rate 0.
  return n >= 1 && n <= 4 ? state_->lines[n] : LineState{};
}

void FakeSrv8363::RefuseRates(bool refuse) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->refuse = refuse;
}

std::vector<std::string> FakeSrv8363::Calls() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->calls;
}

}  // namespace testsupport
