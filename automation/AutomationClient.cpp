/*
 * Connects to another program's automation class on the session bus without blocking on replies.
 * Connect asks the class object to CreateObject, ObjectCreated checks that the answering owner
 * runs under this user's id, watches it for leaving, subscribes to its RefreshData and sends
 * Advise, and only that reply makes the client Connected. Every call goes through Send, whose
 * answer is ignored once the state is Closed. FailConnect and FailCall both end in Disconnect,
 * which marks the client Closed before sending Unadvise and Release unanswered. The state only
 * moves forward from Idle to Connecting, Connected and Closed, so a closed client is never
 * reconnected.
 */
#include "automation/AutomationClient.h"

#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <utility>

#include "platform/Codec.h"
#include "automation/SessionBus.h"

namespace platform {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Joins the D-Bus error name and its message, so a caller sees both which error came and why.
QString ErrorText(const QDBusMessage& reply) { return reply.errorName() + ": " + reply.errorMessage(); }

}  // namespace

QDBusConnection AutomationClient::ClientBus() { return SessionBusNow(QStringLiteral("automation-clients")); }

AutomationClient::AutomationClient(const AutomationClass& cls, QObject* parent)
    : QObject(parent), cls_(cls), bus_(ClientBus()) {}

AutomationClient::~AutomationClient() { Disconnect(); }

void AutomationClient::Connect() {
  // Only an Idle client connects: a second Connect, or one after Disconnect, does nothing.
  if (state_ != State::Idle) return;
  state_ = State::Connecting;
  // The class object of the running copy; a copy that does not run is
  // started by the bus through its activation file.
  const QDBusMessage create = QDBusMessage::createMethodCall(Q(cls_.BusName()), Q(cls_.ClassPath()),
                                                             Q(cls_.FactoryInterface()), QStringLiteral("CreateObject"));
  // The watcher is parented to the client and freed by deleteLater in its handler, so it never
  // outlives either.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(create, kConnectTimeout), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusMessage reply = w->reply();
    if (reply.type() == QDBusMessage::ErrorMessage) {
      // While Connecting this closes the client and emits ConnectFailed; if Disconnect already
      // ran, FailConnect returns without a signal.
      FailConnect(ErrorText(reply));
    } else if (state_ == State::Closed) {
      // Let go before the object came: it goes back at once.
      bus_.send(QDBusMessage::createMethodCall(reply.service(), reply.arguments().value(0).value<QDBusObjectPath>().path(),
                                               Q(cls_.ObjectInterface()), QStringLiteral("Release")));
    } else {
      ObjectCreated(reply);
    }
  });
}

void AutomationClient::ObjectCreated(const QDBusMessage& reply) {
  const QString owner = reply.service();
  const QString object = reply.arguments().value(0).value<QDBusObjectPath>().path();
  // Asks the bus daemon which user id runs the unique name that answered; a failed query counts as
  // another user's program.
  const QDBusReply<uint> uid = bus_.interface()->serviceUid(owner);
  if (!uid.isValid() || uid.value() != ::getuid()) {
    // Not a program of this user: it is told nothing more.
    FailConnect(QStringLiteral("The owner of %1 is not a program of this user").arg(Q(cls_.BusName())));
    return;
  }
  // Stored only after the user check, so for a foreign owner owner_ and object_ stay empty and
  // Disconnect sends it nothing.
  owner_ = owner;
  object_ = object;
  if (object_.isEmpty()) {
    FailConnect(QStringLiteral("No automation object"));
    return;
  }
  // A program that ends is noticed at once, not at the next call.
  auto* watcher = new QDBusServiceWatcher(owner_, bus_, QDBusServiceWatcher::WatchForUnregistration, this);
  connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
    // A program that ends while Connecting fails the connection; once Connected it fails as a
    // call; after Closed both return at once.
    if (state_ == State::Connecting) FailConnect(QStringLiteral("The program has ended"));
    else FailCall(QStringLiteral("The program has ended"));
  });
  // Matched on the owner's unique name and our object's path, so only this object's events reach
  // OnRefreshData.
  bus_.connect(owner_, object_, Q(cls_.ObjectInterface()), QStringLiteral("RefreshData"), this,
               SLOT(OnRefreshData(int)));
  Send(ObjectCall(QStringLiteral("Advise")), kCallTimeout,
       [this](const QDBusMessage& advised) {
         // Kept for Unadvise; while it stays 0, Disconnect sends no Unadvise.
         cookie_ = advised.arguments().value(0).toUInt();
         state_ = State::Connected;
         emit Connected();
       },
       [this](const QString& why) { FailConnect(why); });
}

void AutomationClient::Disconnect() {
  if (state_ == State::Closed || state_ == State::Idle) {
    // Nothing was sent yet or all was let go: only marking Closed makes later answers and a later
    // Connect do nothing.
    state_ = State::Closed;
    return;
  }
  // Set before anything is sent, so answers still on the way are dropped by Send and the Connect
  // handler.
  state_ = State::Closed;
  // An empty path means the object is not known yet; if it still comes, the Connect handler
  // releases it.
  if (object_.isEmpty()) return;
  bus_.disconnect(owner_, object_, Q(cls_.ObjectInterface()), QStringLiteral("RefreshData"), this,
                  SLOT(OnRefreshData(int)));
  // Neither is waited for: a program that no longer answers keeps nothing
  // of ours beyond our connection, and lets go of that when it closes.
  if (cookie_ != 0) {
    QDBusMessage unadvise = ObjectCall(QStringLiteral("Unadvise"));
    unadvise << cookie_;
    bus_.send(unadvise);
  }
  bus_.send(ObjectCall(QStringLiteral("Release")));
}

bool AutomationClient::Call(const QString& method, const std::string& text, ReplyHandler then) {
  if (!IsConnected()) return false;
  QDBusMessage call = ObjectCall(method);
  // Passed through Windows-1251 and back, so a character that code page lacks is sent as "?".
  call << Q(FromCp1251(ToCp1251(text)));
  Send(call, kCallTimeout,
       [then = std::move(then)](const QDBusMessage& reply) {
         if (then) then(FromCp1251(ToCp1251(reply.arguments().value(0).toString().toStdString())));
       },
       [this](const QString& why) { FailCall(why); });
  return true;
}

void AutomationClient::OnRefreshData(int code) {
  // Events that still arrive after the client has closed are not passed on.
  if (IsConnected()) emit RefreshData(code);
}

void AutomationClient::Send(const QDBusMessage& call, int timeout, std::function<void(const QDBusMessage&)> done,
                            std::function<void(const QString&)> failed) {
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, timeout), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, done = std::move(done), failed = std::move(failed)](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            // What comes back after the client has let go is not looked at.
            if (state_ == State::Closed) return;
            const QDBusMessage reply = w->reply();
            // A timeout also arrives here as an error reply carrying its error name.
            if (reply.type() == QDBusMessage::ErrorMessage) failed(ErrorText(reply));
            else done(reply);
          });
}

void AutomationClient::FailConnect(const QString& why) {
  // Guards against a second ConnectFailed when both the reply and the service watcher report a
  // failure.
  if (state_ == State::Closed) return;
  Disconnect();
  emit ConnectFailed(why);
}

void AutomationClient::FailCall(const QString& why) {
  // Only a connected client reports CallFailed; failures while Connecting go through FailConnect.
  if (state_ != State::Connected) return;
  Disconnect();
  emit CallFailed(why);
}

QDBusMessage AutomationClient::ObjectCall(const QString& method) const {
  // Addressed to the owner's unique name, not the class's bus name, so a program that later takes
  // that name is never called.
  return QDBusMessage::createMethodCall(owner_, object_, Q(cls_.ObjectInterface()), method);
}

}  // namespace platform
