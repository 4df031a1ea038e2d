#pragma once
// An out-of-process automation server on the user's session bus.
//
// The class object at ClassPath() (interface FactoryInterface()) has
// CreateObject() -> object path; each call makes one automation object at
// "<ClassPath>/<n>" (interface ObjectInterface()) with
//   GetStrData(s Cmd) -> s, SetStrData(s Cmd) -> s   the window's text commands
//   Advise() -> u cookie, Unadvise(u cookie)         event sinks of the caller
//   Release()                                        the creator lets go
// and the event RefreshData(i Ind), sent as a signal addressed only to the
// object's advised sinks. An object belongs to the connection that created
// it; a client that leaves the bus releases every object and sink it held.
// One client holds at most kMaxObjectsPerClient objects at a time.
//
// Calls are served on the thread of the server (the GUI thread), one at a
// time, the text commands in turn by client (FairCallQueue), so that no
// client holds up another by more than one call; a client's calls are served
// in the order it sent them. Signals are sent without waiting, so a sink that
// cannot be reached never holds up the caller.
//
// The connection runs through a relay (BusRelay.h) that takes a message
// larger than any call served (more than a MiB) in at the pace the bus sends
// it and swallows it unread, whatever it calls, so that it is refused from
// its header and its size and holds up no other client beyond what the bus
// itself takes for it. The refusals go to the program's record, a client's
// many of a kind as one line a minute (RefusalRecord). When the bus goes,
// the server says so once, on standard error and in the program's record.
//
// The owner keeps the target and the hook alive while they are set here:
// set both to nullptr before destroying the window, or destroy the server
// first.
#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>
#include <map>
#include <memory>

#include "automation/AutomationTarget.h"
#include "automation/BusRelay.h"
#include "automation/RefusalRecord.h"
#include "platform/AutomationClass.h"

class QDBusServiceWatcher;
class QTimer;

namespace platform {

class AutomationFactoryObject;
class AutomationObject;
class FairCallQueue;
struct OversizedCommand;

class AutomationServer : public QObject {
  Q_OBJECT

 public:
  explicit AutomationServer(const AutomationClass& cls, QObject* parent = nullptr);
  // Releases the objects left (clearing the hook) and gives up the bus name.
  ~AutomationServer() override;

  // Exports the class object and takes the bus name. False when the bus
  // cannot be reached or the name is owned by another; ErrorText() says why.
  bool Publish();
  const QString& ErrorText() const { return errorText_; }

  void SetTarget(AutomationTarget* target) { target_ = target; }
  void SetHook(AutoRefreshHook* hook) { hook_ = hook; }

  int ObjectCount() const { return static_cast<int>(objects_.size()); }

  // One client connection holds at most this many objects at a time; the
  // next creation fails with LimitsExceeded, so no client can fill the
  // program's memory.
  static constexpr int kMaxObjectsPerClient = 64;
  int ObjectsHeldBy(const QString& client) const;
  // The text commands of one client connection wait at most this many at a
  // time for their turn (clients send one and wait for its reply); more are
  // refused with LimitsExceeded.
  static constexpr int kMaxWaitingCallsPerClient = 16;

 signals:
  void ObjectCountChanged(int count);
  // The last object was released. A copy the bus started ends on it
  // (connect it to platform::EndEventLoop).
  void LastObjectReleased();

 private:
  friend class AutomationFactoryObject;
  friend class AutomationObject;

  // Makes one object held by the client; its path, or empty on failure.
  QString CreateObject(const QString& client);
  void ReleaseObject(AutomationObject* object);
  // Watches a client that holds an object or a sink, to release them when it
  // leaves the bus.
  void Watch(const QString& client);
  void ForgetIfIdle(const QString& client);
  void ClientLeft(const QString& client);
  void Discard(AutomationObject* object);
  QDBusConnection Connect();
  // Records the refusal of the client's command too long to serve, given its
  // first characters and its length; the reason its caller is given.
  QString RefuseOversized(const QString& client, const QString& head, qsizetype length);
  // Answers a message that the relay swallowed.
  void AnswerOversized(const OversizedCommand& command);
  // The kinds of refusal a client's lines are counted by.
  enum RefusalKind { kLongCommand, kLargeMessage };
  // A line of the program's record about a refusal, or the count lines that
  // fall due.
  void RecordRefusal(const QString& client, RefusalKind kind, const std::string& line);
  void RecordDueRefusals();
  void Notice(const std::string& line);
  void BusLost(BusRelay::Loss why);

  const AutomationClass& cls_;
  RefusalRecord refusals_;
  QTimer* refusalsDue_;
  // Before the connection, which it carries.
  std::unique_ptr<BusRelay> relay_;
  QDBusConnection bus_;
  QDBusServiceWatcher* watcher_;
  FairCallQueue* calls_;
  QSet<QString> clients_;
  std::map<quint32, AutomationObject*> objects_;
  AutomationTarget* target_ = nullptr;
  AutoRefreshHook* hook_ = nullptr;
  quint32 nextObject_ = 1;
  quint32 nextCookie_ = 1;
  bool published_ = false;
  QString errorText_;
};

}  // namespace platform
