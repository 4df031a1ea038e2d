// fakesibling <library> <class>: a stand-in for a program outside the system
// that the station program is a client of ("Vdr AutoVdr" the prover program,
// "Derva AutoDerva" the mimic diagram), on the session bus as
// "<library>.<class>": the class object "/<class>" (CreateObject) and
// objects "/<class>/<n>" with the text methods GetStrData, SetStrData and
// SetNewStrMgnData, Advise, Unadvise, Release and the event RefreshData.
//
// Standard output: "ready" once it owns its name; then a line for every
// call, in order: "call <method> <text>" (line ends shown as \r, \n),
// "advise", "unadvise", "release".
// Standard input: "fire <n>" sends RefreshData(n) to every advised sink;
// "answer <text>" sets what GetStrData answers from then on (empty at first;
// line ends written as \r, \n).
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSocketNotifier>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void Say(const QString& line) {
  std::fputs((line + '\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

QString Shown(QString text) { return text.replace('\r', QLatin1String("\\r")).replace('\n', QLatin1String("\\n")); }
QString Written(QString text) {
  return text.replace(QLatin1String("\\r"), QLatin1String("\r")).replace(QLatin1String("\\n"), QLatin1String("\n"));
}

struct Peer {
  QString interface;
  QString answer;
  std::vector<std::pair<QString, QString>> sinks;  // client, object path
  uint nextCookie = 1;
};

class FakeObject : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  FakeObject(Peer& peer, QString path) : peer_(peer), path_(std::move(path)) {}

 public slots:
  void GetStrData(const QString& Cmd, QString& Str) {
    Say("call GetStrData " + Shown(Cmd));
    Str = peer_.answer;
  }
  void SetStrData(const QString& Cmd, QString& Str) {
    Say("call SetStrData " + Shown(Cmd));
    Str = QStringLiteral("1");
  }
  void SetNewStrMgnData(const QString& Text) { Say("call SetNewStrMgnData " + Shown(Text)); }
  void Advise(uint& cookie) {
    peer_.sinks.emplace_back(message().service(), path_);
    cookie = peer_.nextCookie++;
    Say(QStringLiteral("advise"));
  }
  void Unadvise(uint) {
    std::erase_if(peer_.sinks, [&](const auto& s) { return s.first == message().service() && s.second == path_; });
    Say(QStringLiteral("unadvise"));
  }
  void Release() { Say(QStringLiteral("release")); }

 signals:
  void RefreshData(int Ind);

 private:
  Peer& peer_;
  const QString path_;
};

class FakeFactory : public QObject {
  Q_OBJECT

 public:
  FakeFactory(Peer& peer, QString classPath) : peer_(peer), classPath_(std::move(classPath)) {}

 public slots:
  QDBusObjectPath CreateObject() {
    const QString path = classPath_ + '/' + QString::number(++count_);
    auto* object = new FakeObject(peer_, path);
    object->setParent(this);
    QDBusConnection::sessionBus().registerObject(path, peer_.interface, object,
                                                 QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
    return QDBusObjectPath(path);
  }

 private:
  Peer& peer_;
  const QString classPath_;
  int count_ = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: fakesibling <library> <class>\n");
    return 2;
  }
  const QString library = QString::fromLocal8Bit(argv[1]), className = QString::fromLocal8Bit(argv[2]);
  Peer peer;
  peer.interface = library + ".I" + className;
  QDBusConnection bus = QDBusConnection::sessionBus();
  FakeFactory factory(peer, '/' + className);
  bus.registerObject('/' + className, library + '.' + className + "Factory", &factory, QDBusConnection::ExportAllSlots);
  if (!bus.registerService(library + '.' + className)) {
    std::fprintf(stderr, "fakesibling: cannot own %s.%s\n", argv[1], argv[2]);
    return 1;
  }

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  std::string pending;
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buf[4096];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      QCoreApplication::exit(0);
      return;
    }
    pending.append(buf, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const QString line = QString::fromStdString(pending.substr(0, end));
      pending.erase(0, end + 1);
      const QString verb = line.section(' ', 0, 0), rest = line.section(' ', 1);
      if (verb == "fire") {
        for (const auto& [client, path] : peer.sinks) {
          QDBusMessage event = QDBusMessage::createTargetedSignal(client, path, peer.interface, "RefreshData");
          event << rest.toInt();
          bus.send(event);
        }
      } else if (verb == "answer") {
        peer.answer = Written(rest);
      }
    }
  });
  Say(QStringLiteral("ready"));
  return app.exec();
}

#include "fakesibling_main.moc"
