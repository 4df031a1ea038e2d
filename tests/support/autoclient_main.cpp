// autoclient <library> <class>: one client of a program's automation server
// on the session bus, driven line by line on standard input (the commands
// are listed in AutoClient.h). Every RefreshData code that reaches its sinks
// is printed as "event <code>". It ends when its input ends, letting the bus
// release what it still holds.
#include <unistd.h>

#include <dbus/dbus.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

void Say(const QString& line) {
  std::fputs((line + '\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

class Client : public QObject {
  Q_OBJECT

 public:
  Client(const QString& library, const QString& className)
      : busName_(library + '.' + className),
        classPath_('/' + className),
        factoryInterface_(busName_ + "Factory"),
        objectInterface_(library + ".I" + className),
        bus_(QDBusConnection::sessionBus()),
        input_(STDIN_FILENO, QSocketNotifier::Read) {
    bus_.connect(QString(), QString(), objectInterface_, QStringLiteral("RefreshData"), this,
                 SLOT(OnRefreshData(int)));
    connect(&input_, &QSocketNotifier::activated, this, &Client::ReadInput);
  }

 private slots:
  void OnRefreshData(int code) { Say(QStringLiteral("event %1").arg(code)); }

 private:
  void ReadInput() {
    char buf[4096];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      input_.setEnabled(false);
      QCoreApplication::exit(0);
      return;
    }
    pending_.append(buf, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      const QString line = QString::fromStdString(pending_.substr(0, end));
      pending_.erase(0, end + 1);
      Run(line);
    }
  }

  QDBusMessage CallObject(const QString& method, const QVariantList& args = {}, int timeoutMs = -1) {
    QDBusMessage call = QDBusMessage::createMethodCall(busName_, object_, objectInterface_, method);
    call.setArguments(args);
    return bus_.call(call, QDBus::Block, timeoutMs);
  }

  static bool Failed(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage) return false;
    Say(QStringLiteral("error %1 %2").arg(reply.errorName(), reply.errorMessage()));
    return true;
  }

  // Line ends travel in the command as the two characters "\r" and "\n".
  static QString Written(QString text) {
    return text.replace(QLatin1String("\\r"), QLatin1String("\r")).replace(QLatin1String("\\n"), QLatin1String("\n"));
  }

  static QString Shown(QString text) {
    return text.replace('\r', QLatin1String("\\r")).replace('\n', QLatin1String("\\n"));
  }

  void Run(const QString& line) {
    const QString verb = line.section(' ', 0, 0);
    const QString rest = line.section(' ', 1);
    if (verb == "create") {
      const QDBusMessage reply = bus_.call(
          QDBusMessage::createMethodCall(busName_, classPath_, factoryInterface_, QStringLiteral("CreateObject")));
      if (Failed(reply)) return;
      object_ = reply.arguments().value(0).value<QDBusObjectPath>().path();
      Say("object " + object_);
    } else if (verb == "use") {
      object_ = rest;
      Say(QStringLiteral("ok"));
    } else if (verb == "get" || verb == "set") {
      const QDBusMessage reply = CallObject(verb == "get" ? "GetStrData" : "SetStrData", {Written(rest)});
      if (!Failed(reply)) Say("reply " + Shown(reply.arguments().value(0).toString()));
    } else if (verb == "set-padded") {
      // A command of any length, made here rather than passed in.
      const qsizetype count = rest.section(' ', 0, 0).toLongLong();
      const QDBusMessage reply = CallObject(
          QStringLiteral("SetStrData"), {Written(rest.section(' ', 1)) + QString(count, QLatin1Char('x'))}, 180000);
      if (!Failed(reply)) Say("reply " + Shown(reply.arguments().value(0).toString()));
    } else if (verb == "send-large") {
      SendLarge(rest.section(' ', 0, 0).toLongLong(), rest.section(' ', 1, 1));
    } else if (verb == "flood") {
      Flood(rest.section(' ', 0, 0).toInt(), Written(rest.section(' ', 1)));
    } else if (verb == "batch") {
      Batch(rest.split('|'));
    } else if (verb == "fence") {
      Fence();
    } else if (verb == "advise") {
      const QDBusMessage reply = CallObject(QStringLiteral("Advise"));
      if (!Failed(reply)) Say(QStringLiteral("cookie %1").arg(reply.arguments().value(0).toUInt()));
    } else if (verb == "unadvise" || verb == "release") {
      const QDBusMessage reply =
          verb == "release" ? CallObject(QStringLiteral("Release")) : CallObject("Unadvise", {rest.toUInt()});
      if (!Failed(reply)) Say(QStringLiteral("ok"));
    } else if (verb == "name") {
      Say("name " + bus_.baseService());
    } else if (verb == "serve-plain") {
      ServePlain();
    } else if (verb == "wait-gone") {
      WaitForOwner(rest.isEmpty() ? busName_ : rest, false, QStringLiteral("gone"));
    } else if (verb == "wait-owned") {
      WaitForOwner(busName_, true, QStringLiteral("owned"));
    } else {
      Say("error unknown-command " + verb);
    }
  }

  // A call of about `count` bytes of another shape than a text command: to
  // the class object ("create"), to a method the object lacks ("unknown"),
  // or a text command whose argument is bytes ("bytes").
  void SendLarge(qsizetype count, const QString& shape) {
    QDBusMessage call;
    if (shape == "create")
      call = QDBusMessage::createMethodCall(busName_, classPath_, factoryInterface_, QStringLiteral("CreateObject"));
    else
      call = QDBusMessage::createMethodCall(busName_, object_, objectInterface_,
                                            shape == "unknown" ? QStringLiteral("NoSuchMethod") : QStringLiteral("SetStrData"));
    if (shape == "bytes")
      call << QByteArray(count, 'x');
    else
      call << QString(count, QLatin1Char('x'));
    const QDBusMessage reply = bus_.call(call, QDBus::Block, 180000);
    if (!Failed(reply)) Say(QStringLiteral("reply"));
  }

  // Says `answer` once the bus name `name` is owned (or free). The watcher's match
  // rule reaches the bus asynchronously, so a change between setting it up
  // and the first question could slip by it: the question is asked again
  // every 50 ms until the watcher or the answer settles it.
  void WaitForOwner(const QString& name, bool owned, const QString& answer) {
    const auto mode = owned ? QDBusServiceWatcher::WatchForRegistration : QDBusServiceWatcher::WatchForUnregistration;
    auto* watcher = new QDBusServiceWatcher(name, bus_, mode, this);
    auto* recheck = new QTimer(this);
    const auto done = [watcher, recheck, answer] {
      watcher->disconnect();
      recheck->stop();
      watcher->deleteLater();
      recheck->deleteLater();
      Say(answer);
    };
    connect(watcher, owned ? &QDBusServiceWatcher::serviceRegistered : &QDBusServiceWatcher::serviceUnregistered,
            this, done);
    const auto ask = [this, name, owned, done] {
      if (bus_.interface()->isServiceRegistered(name).value() == owned) done();
    };
    connect(recheck, &QTimer::timeout, this, ask);
    recheck->start(50);
    ask();
  }

  // Sends `count` calls "GetStrData(cmd)" to the object on a connection of
  // their own that never reads its replies, and says "sent" once the bus has
  // them all. The connection stays open until the client ends.
  void Flood(int count, const QString& cmd) {
    DBusError error;
    dbus_error_init(&error);
    if (flood_ == nullptr) flood_ = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (flood_ == nullptr) {
      Say(QStringLiteral("error %1").arg(QString::fromUtf8(error.message)));
      dbus_error_free(&error);
      return;
    }
    dbus_connection_set_exit_on_disconnect(flood_, false);
    const QByteArray text = cmd.toUtf8();
    const char* arg = text.constData();
    const QByteArray service = busName_.toUtf8(), path = object_.toUtf8(), face = objectInterface_.toUtf8();
    for (int i = 0; i < count; ++i) {
      DBusMessage* call = dbus_message_new_method_call(service.constData(), path.constData(), face.constData(),
                                                       "GetStrData");
      dbus_message_append_args(call, DBUS_TYPE_STRING, &arg, DBUS_TYPE_INVALID);
      dbus_connection_send(flood_, call, nullptr);
      dbus_message_unref(call);
    }
    dbus_connection_flush(flood_);
    Say(QStringLiteral("sent"));
  }

  // The calls ("get <cmd>", "set <cmd>", "release") sent at once, without
  // waiting for a reply between them; their answers in the order sent, on
  // one line, separated by " | ".
  void Batch(const QStringList& commands) {
    std::vector<QDBusPendingCall> calls;
    for (const QString& command : commands) {
      const QString verb = command.section(' ', 0, 0);
      QDBusMessage call = QDBusMessage::createMethodCall(
          busName_, object_, objectInterface_,
          verb == "release" ? QStringLiteral("Release") : verb == "get" ? QStringLiteral("GetStrData") : QStringLiteral("SetStrData"));
      if (verb != "release") call << Written(command.section(' ', 1));
      calls.push_back(bus_.asyncCall(call));
    }
    QStringList answers;
    for (QDBusPendingCall& call : calls) {
      call.waitForFinished();
      const QDBusMessage reply = call.reply();
      answers << (reply.type() == QDBusMessage::ErrorMessage ? "error " + reply.errorName()
                                                             : "reply " + Shown(reply.arguments().value(0).toString()));
    }
    Say(answers.join(QStringLiteral(" | ")));
  }

  // One call "GetStrData()" on the flood's connection, answered after every
  // call flooded before it has been taken in: says "fenced" on its reply.
  void Fence() {
    if (flood_ == nullptr) return Say(QStringLiteral("error no flood"));
    const QByteArray service = busName_.toUtf8(), path = object_.toUtf8(), face = objectInterface_.toUtf8();
    DBusMessage* call = dbus_message_new_method_call(service.constData(), path.constData(), face.constData(),
                                                     "GetStrData");
    const char* empty = "";
    dbus_message_append_args(call, DBUS_TYPE_STRING, &empty, DBUS_TYPE_INVALID);
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(flood_, call, 60000, &error);
    dbus_message_unref(call);
    if (reply == nullptr) {
      Say(QStringLiteral("error %1").arg(QString::fromUtf8(error.message)));
      dbus_error_free(&error);
      return;
    }
    dbus_message_unref(reply);
    Say(QStringLiteral("fenced"));
  }

  // Owns the class's bus name on a connection of its own, read and served
  // by a thread of its own as a plain service would: every call is answered
  // with an error. What a message costs the bus and a plain reader, without
  // the program. Says "serving" once the name is owned.
  void ServePlain() {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* plain = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (plain != nullptr) {
      dbus_connection_set_exit_on_disconnect(plain, false);
      if (dbus_bus_request_name(plain, busName_.toUtf8().constData(), DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
          DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        dbus_connection_close(plain);
        dbus_connection_unref(plain);
        plain = nullptr;
      }
    }
    if (plain == nullptr) {
      Say(QStringLiteral("error %1").arg(QString::fromUtf8(error.message)));
      dbus_error_free(&error);
      return;
    }
    dbus_connection_add_filter(plain, AnswerWithError, nullptr, nullptr);
    // It serves until the client ends.
    std::thread([plain] {
      while (dbus_connection_read_write_dispatch(plain, -1)) {
      }
    }).detach();
    Say(QStringLiteral("serving"));
  }

  static DBusHandlerResult AnswerWithError(DBusConnection* connection, DBusMessage* message, void*) {
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    DBusMessage* reply = dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_METHOD, "A plain service serves nothing");
    dbus_connection_send(connection, reply, nullptr);
    dbus_message_unref(reply);
    return DBUS_HANDLER_RESULT_HANDLED;
  }

  const QString busName_, classPath_, factoryInterface_, objectInterface_;
  QDBusConnection bus_;
  QSocketNotifier input_;
  std::string pending_;
  QString object_;
  DBusConnection* flood_ = nullptr;
};

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: autoclient <library> <class>\n");
    return 2;
  }
  Client client(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
  return app.exec();
}

#include "autoclient_main.moc"
