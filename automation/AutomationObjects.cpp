/*
 * Serves the automation server's class object and its automation objects on the bus. CreateObject
 * limits the objects per calling connection and asks the server to make one. Each object method
 * defers its reply and queues a closure in the server's FairCallQueue under the caller's unique
 * name. When the closure's turn comes, it builds the reply against the object if the object still
 * exists and sends it. Sinks are kept as cookie and client pairs, and each RefreshData goes to
 * every sink as a signal addressed to that client alone.
 */
#include "automation/AutomationObjects.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QPointer>
#include <algorithm>
#include <exception>
#include <utility>

#include "automation/AutomationServer.h"
#include "platform/Codec.h"
#include "automation/FairCallQueue.h"

namespace platform {

AutomationFactoryObject::AutomationFactoryObject(AutomationServer& server) : server_(server) {}

QDBusObjectPath AutomationFactoryObject::CreateObject() {
  // The caller's unique bus name: objects and sinks belong to a connection, not to a program.
  const QString client = message().service();
  if (server_.ObjectsHeldBy(client) >= AutomationServer::kMaxObjectsPerClient) {
    // After sendErrorReply the slot's return value is discarded, so the empty path returned below
    // never reaches the caller.
    sendErrorReply(QDBusError::LimitsExceeded, QStringLiteral("The client holds the most automation objects one "
                                                              "client may: %1")
                                                   .arg(AutomationServer::kMaxObjectsPerClient));
    return {};
  }
  const QString path = server_.CreateObject(client);
  if (path.isEmpty()) {
    sendErrorReply(QDBusError::Failed, QStringLiteral("Cannot create the automation object"));
    return {};
  }
  return QDBusObjectPath(path);
}

AutomationObject::AutomationObject(AutomationServer& server, quint32 number, QString path, QString holder)
    : server_(server), number_(number), path_(std::move(path)), holder_(std::move(holder)) {}

bool AutomationObject::HasSinkOf(const QString& client) const {
  return std::any_of(sinks_.begin(), sinks_.end(), [&](const Sink& s) { return s.client == client; });
}

void AutomationObject::DropSinksOf(const QString& client) {
  // Removes every sink of the client on this object, however many it advised.
  std::erase_if(sinks_, [&](const Sink& s) { return s.client == client; });
}

void AutomationObject::FireRefreshData(int code) {
  const QString interface = QString::fromStdString(server_.cls_.ObjectInterface());
  for (const Sink& sink : sinks_) {
    // One targeted signal per sink: three sinks mean three messages, and a client without a sink
    // hears nothing.
    QDBusMessage event =
        QDBusMessage::createTargetedSignal(sink.client, path_, interface, QStringLiteral("RefreshData"));
    event << code;
    server_.bus_.send(event);
  }
}

void AutomationObject::Queue(Answer answer) {
  // Stops the bus layer from replying with the slot's output arguments; the queued closure sends
  // the real reply later.
  setDelayedReply(true);
  const QDBusMessage call = message();
  QDBusConnection bus = server_.bus_;
  const bool queued =
      server_.calls_->Queue(call.service(), [object = QPointer(this), bus, call, answer = std::move(answer)]() mutable {
        bus.send(object ? answer(*object, call)
                        : call.createErrorReply(QDBusError::UnknownObject,
                                                QStringLiteral("The automation object has been released")));
      });
  // The queue refused the call because the client already has too many waiting, so the caller is
  // answered at once.
  if (!queued)
    bus.send(call.createErrorReply(QDBusError::LimitsExceeded,
                                   QStringLiteral("The client has the most calls waiting one client may: %1")
                                       .arg(AutomationServer::kMaxWaitingCallsPerClient)));
}

void AutomationObject::Take(const QString& cmd, Command command) {
  // An oversized command skips the queue; TextAnswer gives it the LimitsExceeded reply and records
  // the refusal.
  if (cmd.size() > kMaxCommandChars) {
    // Refused at once: it does no work that a call queued before it could change.
    setDelayedReply(true);
    server_.bus_.send(TextAnswer(message(), cmd, command));
    return;
  }
  Queue([cmd, command](AutomationObject& object, const QDBusMessage& call) {
    return object.TextAnswer(call, cmd, command);
  });
}

QDBusMessage AutomationObject::TextAnswer(const QDBusMessage& call, const QString& cmd, Command command) const {
  // Read when the call's turn comes, so a target cleared while the call waited gives Failed.
  AutomationTarget* target = server_.target_;
  if (target == nullptr)
    return call.createErrorReply(QDBusError::Failed, QStringLiteral("The program has no window to serve the call"));
  // Reached only from the immediate path in Take, because a queued command is already within the
  // limit and cannot change.
  if (cmd.size() > kMaxCommandChars)
    return call.createErrorReply(QDBusError::LimitsExceeded,
                                 server_.RefuseOversized(call.service(), cmd.left(40), cmd.size()));
  try {
    // The commands are Windows-1251 texts: what that code page lacks
    // arrives as "?".
    const std::string text = FromCp1251(ToCp1251(cmd.toStdString()));
    // A bus string ends at a NUL: one in a reply (a stored list may hold
    // one) becomes "?" like any other character the reply cannot carry, so
    // that the reply arrives whole.
    std::string reply = (target->*command)(text);
    // For example "a\0b" is sent as "a?b".
    if (reply.find('\0') != std::string::npos) std::replace(reply.begin(), reply.end(), '\0', '?');
    return call.createReply(QString::fromStdString(reply));
  } catch (const std::exception& e) {
    return call.createErrorReply(QDBusError::Failed, QString::fromStdString(e.what()));
  } catch (...) {
    return call.createErrorReply(QDBusError::Failed, QStringLiteral("Unknown error"));
  }
}

// The output argument names the result on the bus; the reply carries it.
void AutomationObject::GetStrData(const QString& Cmd, QString&) { Take(Cmd, &AutomationTarget::GetStrData); }

void AutomationObject::SetStrData(const QString& Cmd, QString&) { Take(Cmd, &AutomationTarget::SetStrData); }

// The sinks and the release wait their turn behind the client's commands,
// so that a client's calls take effect in the order it sent them.
void AutomationObject::Advise(uint&) {
  Queue([](AutomationObject& object, const QDBusMessage& call) { return object.AdviseAnswer(call); });
}

void AutomationObject::Unadvise(uint cookie) {
  Queue([cookie](AutomationObject& object, const QDBusMessage& call) { return object.UnadviseAnswer(call, cookie); });
}

void AutomationObject::Release() {
  Queue([](AutomationObject& object, const QDBusMessage& call) { return object.ReleaseAnswer(call); });
}

QDBusMessage AutomationObject::AdviseAnswer(const QDBusMessage& call) {
  // A sinkLimit of 0 or less sets no limit; with a limit of 2 and two sinks advised, the third
  // Advise is refused.
  const int limit = server_.cls_.sinkLimit;
  if (limit > 0 && sinks_.size() >= static_cast<std::size_t>(limit))
    return call.createErrorReply(QDBusError::LimitsExceeded,
                                 QStringLiteral("The object's event point has reached its limit of connections"));
  const QString client = call.service();
  // Drawn from one counter for the whole server, so cookies differ across every object and start
  // at 1.
  const uint cookie = server_.nextCookie_++;
  sinks_.push_back({cookie, client});
  // Watched so that the sink is dropped when its client leaves the bus.
  server_.Watch(client);
  return call.createReply(QVariant::fromValue(cookie));
}

QDBusMessage AutomationObject::UnadviseAnswer(const QDBusMessage& call, uint cookie) {
  const QString client = call.service();
  const auto it =
      std::find_if(sinks_.begin(), sinks_.end(), [&](const Sink& s) { return s.cookie == cookie && s.client == client; });
  if (it == sinks_.end())
    return call.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("The caller has no sink with this cookie"));
  sinks_.erase(it);
  // Stops watching the client once it holds no object and no sink.
  server_.ForgetIfIdle(client);
  return call.createReply();
}

QDBusMessage AutomationObject::ReleaseAnswer(const QDBusMessage& call) {
  // Only the creator may release; another client's Release is refused even when it has a sink
  // here.
  if (call.service() != holder_)
    return call.createErrorReply(QDBusError::AccessDenied, QStringLiteral("The object is held by another client"));
  // The server frees the object later through deleteLater, so it is still valid while this reply
  // is built.
  server_.ReleaseObject(this);
  return call.createReply();
}

}  // namespace platform
