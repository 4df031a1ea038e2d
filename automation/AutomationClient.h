#pragma once
// A client of another program's automation class on the user's session bus
// (the other side of AutomationServer): it creates one automation object of
// the program, running or started by the bus through its activation file,
// connects one event sink to it, calls its text methods and hears its
// RefreshData codes.
//
// Nothing here waits: every call is sent at once and its answer handled
// from the event loop, so a program that hangs or ends never holds up the
// caller. A call that fails or is not answered in time ends the connection.
//
// Only a program of the same user is served: once the class's bus name has
// answered, the client checks that its owner runs under the caller's user
// id (so no other user's program and no network peer is ever sent a text),
// and from then on speaks to that owner alone, by its unique name.
//
// Texts cross as Windows-1251 texts: a character that code page lacks
// arrives as "?".
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "platform/AutomationClass.h"

class QDBusPendingCallWatcher;
class QDBusMessage;

namespace platform {

class AutomationClient : public QObject {
  Q_OBJECT

 public:
  // A call not answered in this time fails; starting the program through
  // the bus may take longer.
  static constexpr int kCallTimeout = 3000;
  static constexpr int kConnectTimeout = 25000;

  // The session-bus connection of all clients of a program, apart from its
  // own automation server's: to the bus the environment names when a client
  // is made, connected anew when that bus has gone (SessionBus.h).
  static QDBusConnection ClientBus();

  explicit AutomationClient(const AutomationClass& cls, QObject* parent = nullptr);
  // Lets go of the object (Disconnect).
  ~AutomationClient() override;

  enum class State { Idle, Connecting, Connected, Closed };
  State CurrentState() const { return state_; }
  bool IsConnected() const { return state_ == State::Connected; }

  // Starts connecting: Connected or ConnectFailed follows.
  void Connect();
  // Unadvises the sink and releases the object, without waiting for answers.
  void Disconnect();

  using ReplyHandler = std::function<void(const std::string& reply)>;
  // A text method of the object; Then gets the reply. False, sending
  // nothing, when the client is not connected.
  bool Call(const QString& method, const std::string& text, ReplyHandler then = nullptr);

 signals:
  void Connected();
  // The program could not be reached; the client is closed.
  void ConnectFailed(const QString& why);
  // A call of the connected program failed; the client has let go of it.
  void CallFailed(const QString& why);
  void RefreshData(int code);

 private slots:
  void OnRefreshData(int code);

 private:
  // Sends a call of the object; Done runs with the reply, Failed with the
  // error (both from the event loop).
  void Send(const QDBusMessage& call, int timeout, std::function<void(const QDBusMessage&)> done,
            std::function<void(const QString&)> failed);
  void ObjectCreated(const QDBusMessage& reply);
  void FailConnect(const QString& why);
  void FailCall(const QString& why);
  QDBusMessage ObjectCall(const QString& method) const;

  const AutomationClass& cls_;
  QDBusConnection bus_;
  State state_ = State::Idle;
  QString owner_;   // the unique bus name of the program that answered
  QString object_;  // the path of our object
  uint cookie_ = 0;
};

}  // namespace platform
