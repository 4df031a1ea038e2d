#pragma once
// The bus faces of the automation server: its class object and one
// automation object. Only AutomationServer makes them.
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <string>
#include <vector>

#include "automation/AutomationTarget.h"

namespace platform {

class AutomationServer;

class AutomationFactoryObject : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  explicit AutomationFactoryObject(AutomationServer& server);

 public slots:
  QDBusObjectPath CreateObject();

 private:
  AutomationServer& server_;
};

class AutomationObject : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  AutomationObject(AutomationServer& server, quint32 number, QString path, QString holder);

  quint32 Number() const { return number_; }
  const QString& Path() const { return path_; }
  const QString& Holder() const { return holder_; }
  bool HasSinkOf(const QString& client) const;
  void DropSinksOf(const QString& client);

  // Sends the code to every advised sink.
  void FireRefreshData(int code);

 public slots:
  // Results are output arguments, so that they carry their names on the bus.
  void GetStrData(const QString& Cmd, QString& Str);
  void SetStrData(const QString& Cmd, QString& Str);
  void Advise(uint& cookie);
  void Unadvise(uint cookie);
  void Release();

 signals:
  // Declared so that the interface's introspection lists the event; it is
  // never emitted, but sent by FireRefreshData to each sink alone.
  void RefreshData(int Ind);

 private:
  struct Sink {
    quint32 cookie;
    QString client;
  };

  using Command = std::string (AutomationTarget::*)(const std::string&);
  // Takes a text command in: refused at once when it is too long, else
  // queued for its turn among the clients' calls; the reply follows later.
  void Take(const QString& cmd, Command command);
  // The reply to the call: the program's answer, or the error its caller is given.
  QDBusMessage Answer(const QDBusMessage& call, const QString& cmd, Command command) const;

  AutomationServer& server_;
  const quint32 number_;
  const QString path_;
  const QString holder_;
  std::vector<Sink> sinks_;
};

}  // namespace platform
