#include "automation/AutomationServer.h"

#include <dbus/dbus.h>

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "automation/AutomationObjects.h"
#include "automation/FairCallQueue.h"
#include "automation/OversizedCommand.h"
#include "automation/SessionBus.h"
#include "platform/Codec.h"

namespace platform {
namespace {

constexpr QDBusConnection::RegisterOptions kObjectFaces =
    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals;
// The longest the end of the program waits for the bus.
constexpr int kLastWordMs = 1000;

}  // namespace

// The server's connection, through the relay when it runs.
QDBusConnection AutomationServer::Connect() {
  if (relay_->Ok()) {
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(relay_->Address()),
                                                        QStringLiteral("automation-server ") +
                                                            QString::fromStdString(relay_->Address()));
    if (bus.isConnected()) return bus;
    QDBusConnection::disconnectFromBus(bus.name());
  }
  return SessionBusNow(QStringLiteral("automation-server"));
}

AutomationServer::AutomationServer(const AutomationClass& cls, QObject* parent)
    : QObject(parent),
      cls_(cls),
      refusalsDue_(new QTimer(this)),
      relay_(std::make_unique<BusRelay>(
          qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").toStdString(),
          // Asked and told on the relay's thread, answered on the server's.
          BusFrames::Owner{[this](const BusHeader& header) { return IsTextCommandCall(header, cls_); },
                           [this](const BusFrames::Swallowed& message) {
                             QMetaObject::invokeMethod(
                                 this, [this, command = OversizedCommandOf(message, cls_)] { AnswerOversized(command); },
                                 Qt::QueuedConnection);
                           }},
          [this](BusRelay::Loss why) {
            QMetaObject::invokeMethod(this, [this, why] { BusLost(why); }, Qt::QueuedConnection);
          })),
      bus_(Connect()),
      watcher_(new QDBusServiceWatcher(QString(), bus_, QDBusServiceWatcher::WatchForUnregistration, this)),
      calls_(new FairCallQueue(kMaxWaitingCallsPerClient, this)) {
  connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &AutomationServer::ClientLeft);
  refusalsDue_->setSingleShot(true);
  connect(refusalsDue_, &QTimer::timeout, this, &AutomationServer::RecordDueRefusals);
}

AutomationServer::~AutomationServer() {
  if (hook_ != nullptr && !objects_.empty()) hook_->Clear();
  for (const auto& [number, object] : objects_) bus_.unregisterObject(object->Path());
  if (published_) {
    bus_.unregisterObject(QString::fromStdString(cls_.ClassPath()));
    // A blocking call, so the replies already queued (the last Release among
    // them) reach the bus before the program ends; a bus that does not
    // answer holds up the end no longer than a second.
    bus_.interface()->setTimeout(kLastWordMs);
    bus_.interface()->unregisterService(QString::fromStdString(cls_.BusName()));
  }
  // The connection through the relay ends with it.
  if (relay_->Ok() && bus_.name().endsWith(QString::fromStdString(relay_->Address())))
    QDBusConnection::disconnectFromBus(bus_.name());
}

bool AutomationServer::Publish() {
  if (!bus_.isConnected()) {
    errorText_ = QStringLiteral("No session bus: ") + bus_.lastError().message();
    return false;
  }
  // The bus library stops reading a connection while the messages it has
  // read and not yet freed pass 63 MiB, and starts again when they are
  // freed; the toolkit frees them on the window's thread, from where it
  // cannot start the reading again. One call that large (the bus passes
  // them up to 128 MiB) would leave the program deaf to every client for
  // good: the connection reads whatever it still holds.
  if (auto* connection = static_cast<DBusConnection*>(bus_.internalPointer()))
    dbus_connection_set_max_received_size(connection, LONG_MAX);
  auto* factory = new AutomationFactoryObject(*this);
  factory->setParent(this);
  const QString classPath = QString::fromStdString(cls_.ClassPath());
  if (!bus_.registerObject(classPath, QString::fromStdString(cls_.FactoryInterface()), factory,
                           QDBusConnection::ExportAllSlots)) {
    errorText_ = QStringLiteral("Cannot export ") + classPath;
    return false;
  }
  const QString busName = QString::fromStdString(cls_.BusName());
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus_.interface()->registerService(
      busName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
  if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
    bus_.unregisterObject(classPath);
    errorText_ = QStringLiteral("Cannot own the bus name ") + busName +
                 (reply.isValid() ? QStringLiteral(": another program owns it") : ": " + reply.error().message());
    return false;
  }
  published_ = true;
  return true;
}

namespace {

// A word of a client's, as far as it is text, for the program's record.
std::string Shown(const QString& text) {
  QString word = text.left(40).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
  for (QChar& c : word)
    if (c.unicode() < 0x20) c = QLatin1Char('?');
  return FromCp1251(ToCp1251(word.toStdString()));
}

}  // namespace

QString AutomationServer::RefuseOversized(const QString& client, const QString& head, qsizetype length) {
  // Named by its first word.
  const std::string reason = "Команда отклонена: длиннее " + std::to_string(kMaxCommandChars) + " знаков (" +
                             std::to_string(length) + "): " + Shown(head);
  RecordRefusal(client, kLongCommand, reason);
  return QString::fromStdString(reason);
}

void AutomationServer::AnswerOversized(const OversizedCommand& command) {
  auto* connection = static_cast<DBusConnection*>(bus_.internalPointer());
  // Signals and replies that large are only dropped.
  if (connection == nullptr || !command.isCall) return;
  if (!command.textCommand) {
    const std::string reason = "Вызов отклонён: больше " + std::to_string(BusFrames::kLargeMessage) + " байт (" +
                               std::to_string(command.bytes) + "): " + Shown(command.member);
    RecordRefusal(command.caller, kLargeMessage, reason);
    command.Refuse(connection, QDBusError::errorString(QDBusError::LimitsExceeded), QString::fromStdString(reason));
    return;
  }
  const bool known = std::any_of(objects_.begin(), objects_.end(),
                                 [&](const auto& entry) { return entry.second->Path() == command.path; });
  if (!known)
    command.Refuse(connection, QDBusError::errorString(QDBusError::UnknownObject),
                   QStringLiteral("No such object path '%1'").arg(command.path));
  else if (target_ == nullptr)
    command.Refuse(connection, QDBusError::errorString(QDBusError::Failed),
                   QStringLiteral("The program has no window to serve the call"));
  else
    command.Refuse(connection, QDBusError::errorString(QDBusError::LimitsExceeded),
                   RefuseOversized(command.caller, command.head, command.length));
}

void AutomationServer::RecordRefusal(const QString& client, RefusalKind kind, const std::string& line) {
  if (const auto now = refusals_.Note(client.toStdString(), kind, line, RefusalRecord::Clock::now())) Notice(*now);
  if (!refusalsDue_->isActive()) RecordDueRefusals();
}

void AutomationServer::RecordDueRefusals() {
  const auto now = RefusalRecord::Clock::now();
  for (const std::string& line : refusals_.Due(now)) Notice(line);
  if (const auto next = refusals_.NextDue())
    refusalsDue_->start(
        std::chrono::ceil<std::chrono::milliseconds>(std::max(*next - now, RefusalRecord::Clock::duration{})));
}

void AutomationServer::Notice(const std::string& line) {
  if (target_ != nullptr) target_->AutomationNotice(line);
}

void AutomationServer::BusLost(BusRelay::Loss why) {
  const std::string line = why == BusRelay::Loss::Closed ? "Автоматизация недоступна: шина сеанса закрыта"
                                                         : "Автоматизация недоступна: шина сеанса прислала не сообщение";
  std::fprintf(stderr, "%s: automation lost: %s\n", std::string(cls_.library).c_str(),
               why == BusRelay::Loss::Closed ? "the session bus closed the connection"
                                             : "the session bus sent bytes that are no message");
  std::fflush(stderr);
  Notice(line);
}

QString AutomationServer::CreateObject(const QString& client) {
  const quint32 number = nextObject_++;
  const QString path = QString::fromStdString(cls_.ClassPath()) + '/' + QString::number(number);
  auto* object = new AutomationObject(*this, number, path, client);
  object->setParent(this);
  if (!bus_.registerObject(path, QString::fromStdString(cls_.ObjectInterface()), object, kObjectFaces)) {
    delete object;
    return {};
  }
  objects_[number] = object;
  // The newest object takes the window's hook over.
  if (hook_ != nullptr) hook_->TakeOver([object](int code) { object->FireRefreshData(code); });
  Watch(client);
  emit ObjectCountChanged(ObjectCount());
  return path;
}

int AutomationServer::ObjectsHeldBy(const QString& client) const {
  return static_cast<int>(std::count_if(objects_.begin(), objects_.end(),
                                        [&](const auto& entry) { return entry.second->Holder() == client; }));
}

void AutomationServer::Discard(AutomationObject* object) {
  objects_.erase(object->Number());
  bus_.unregisterObject(object->Path());
  // The destruction of any object clears the hook, whoever took it.
  if (hook_ != nullptr) hook_->Clear();
  // Not deleted at once: the call being served may be this object's own.
  object->deleteLater();
}

void AutomationServer::ReleaseObject(AutomationObject* object) {
  const QString holder = object->Holder();
  Discard(object);
  ForgetIfIdle(holder);
  emit ObjectCountChanged(ObjectCount());
  if (objects_.empty()) emit LastObjectReleased();
}

void AutomationServer::Watch(const QString& client) {
  if (clients_.contains(client)) return;
  clients_.insert(client);
  watcher_->addWatchedService(client);
  // The client may have left before the watch was in place; the bus answers
  // this after it has taken the watch, so nothing slips between the two.
  const QDBusReply<bool> present = bus_.interface()->isServiceRegistered(client);
  if (present.isValid() && !present.value())
    QMetaObject::invokeMethod(this, [this, client] { ClientLeft(client); }, Qt::QueuedConnection);
}

void AutomationServer::ForgetIfIdle(const QString& client) {
  for (const auto& [number, object] : objects_)
    if (object->Holder() == client || object->HasSinkOf(client)) return;
  clients_.remove(client);
  watcher_->removeWatchedService(client);
}

void AutomationServer::ClientLeft(const QString& client) {
  calls_->Forget(client);
  if (!clients_.remove(client)) return;
  watcher_->removeWatchedService(client);
  std::vector<AutomationObject*> held;
  for (const auto& [number, object] : objects_) {
    object->DropSinksOf(client);
    if (object->Holder() == client) held.push_back(object);
  }
  if (held.empty()) return;
  for (AutomationObject* object : held) Discard(object);
  emit ObjectCountChanged(ObjectCount());
  if (objects_.empty()) emit LastObjectReleased();
}

}  // namespace platform
