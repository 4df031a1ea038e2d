#pragma once
// The bus faces of the automation server: its class object and one
// automation object. Only AutomationServer makes them.
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <functional>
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
  // The reply to a call, made when its turn comes.
  using Answer = std::function<QDBusMessage(AutomationObject& object, const QDBusMessage& call)>;
  // Queues the call being served for its turn among the clients' calls,
  // behind the calls its client sent before; the reply follows later.
  void Queue(Answer answer);
  // Takes a text command in: refused at once when it is too long, else
  // queued.
  void Take(const QString& cmd, Command command);
  // The reply to a text command: the program's answer, or the error its caller is given.
  QDBusMessage TextAnswer(const QDBusMessage& call, const QString& cmd, Command command) const;
  QDBusMessage AdviseAnswer(const QDBusMessage& call);
  QDBusMessage UnadviseAnswer(const QDBusMessage& call, uint cookie);
  QDBusMessage ReleaseAnswer(const QDBusMessage& call);

  AutomationServer& server_;
  const quint32 number_;
  const QString path_;
  const QString holder_;
  std::vector<Sink> sinks_;
};

}  // namespace platform
