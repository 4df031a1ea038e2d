// autoclient <library> <class>: one client of a program's automation server
// on the session bus, driven line by line on standard input (the commands
// are listed in AutoClient.h). Every RefreshData code that reaches its sinks
// is printed as "event <code>". It ends when its input ends, letting the bus
// release what it still holds.
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QSocketNotifier>
#include <cstdio>
#include <string>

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

  QDBusMessage CallObject(const QString& method, const QVariantList& args = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(busName_, object_, objectInterface_, method);
    call.setArguments(args);
    return bus_.call(call);
  }

  static bool Failed(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage) return false;
    Say(QStringLiteral("error %1 %2").arg(reply.errorName(), reply.errorMessage()));
    return true;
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
      const QDBusMessage reply = CallObject(verb == "get" ? "GetStrData" : "SetStrData", {rest});
      if (!Failed(reply)) Say("reply " + Shown(reply.arguments().value(0).toString()));
    } else if (verb == "advise") {
      const QDBusMessage reply = CallObject(QStringLiteral("Advise"));
      if (!Failed(reply)) Say(QStringLiteral("cookie %1").arg(reply.arguments().value(0).toUInt()));
    } else if (verb == "unadvise" || verb == "release") {
      const QDBusMessage reply =
          verb == "release" ? CallObject(QStringLiteral("Release")) : CallObject("Unadvise", {rest.toUInt()});
      if (!Failed(reply)) Say(QStringLiteral("ok"));
    } else if (verb == "wait-gone") {
      WaitGone();
    } else if (verb == "wait-owned") {
      WaitOwned();
    } else {
      Say("error unknown-command " + verb);
    }
  }

  void WaitGone() {
    auto* watcher = new QDBusServiceWatcher(busName_, bus_, QDBusServiceWatcher::WatchForUnregistration, this);
    const auto gone = [watcher] {
      watcher->deleteLater();
      Say(QStringLiteral("gone"));
    };
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, gone);
    // Asked after the watch is in place, so an owner leaving in between is seen.
    if (!bus_.interface()->isServiceRegistered(busName_).value()) {
      watcher->disconnect(this);
      gone();
    }
  }

  void WaitOwned() {
    auto* watcher = new QDBusServiceWatcher(busName_, bus_, QDBusServiceWatcher::WatchForRegistration, this);
    const auto owned = [watcher] {
      watcher->deleteLater();
      Say(QStringLiteral("owned"));
    };
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, owned);
    // Asked after the watch is in place, so an owner arriving in between is seen.
    if (bus_.interface()->isServiceRegistered(busName_).value()) {
      watcher->disconnect(this);
      owned();
    }
  }

  const QString busName_, classPath_, factoryInterface_, objectInterface_;
  QDBusConnection bus_;
  QSocketNotifier input_;
  std::string pending_;
  QString object_;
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
