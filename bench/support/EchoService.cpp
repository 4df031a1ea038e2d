// The floor of an automation call: a minimal service on the same bus that
// answers GetStrData with a text it holds, as the station program answers
// with the text it builds. Its bus name is the first argument; it prints
// "ready" once it serves, and runs until it is ended.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstdio>

class TEcho : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "bench.IEcho")

 public slots:
  void Hold(const QString& Text) { text_ = Text; }
  // The shape of the station program's call: the reply an output argument.
  void GetStrData(const QString&, QString& Str) { Str = text_; }

 private:
  QString text_;
};

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  TEcho echo;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.registerObject(QStringLiteral("/Echo"), &echo, QDBusConnection::ExportAllSlots) ||
      !bus.registerService(QString::fromLocal8Bit(argv[1])))
    return 1;
  std::puts("ready");
  std::fflush(stdout);
  return app.exec();
}

#include "EchoService.moc"
