#pragma once
// The object of the automation floors: it makes itself the object of a
// client (CreateObject gives its own path) and answers GetStrData with a
// text it holds, as the station program's objects answer with the text
// they build.
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>

class TEcho : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "bench.IEcho")

 public:
  static constexpr char kPath[] = "/Echo";

  explicit TEcho(QString text) : text_(std::move(text)) {}

  // Exports the object and takes `busName` on the session bus.
  bool Publish(const QString& busName) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.registerObject(QString::fromLatin1(kPath), this, QDBusConnection::ExportAllSlots) &&
           bus.registerService(busName);
  }

 public slots:
  QDBusObjectPath CreateObject() { return QDBusObjectPath(QString::fromLatin1(kPath)); }
  void Hold(const QString& Text) { text_ = Text; }
  // The shape of the station program's call: the reply an output argument.
  void GetStrData(const QString&, QString& Str) { Str = text_; }

 private:
  QString text_;
};
