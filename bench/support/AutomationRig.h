#pragma once
// The automation round trip as another process makes it: a private session
// bus, programs started on it (the station program, the echo service that is
// its floor), and this process's connection to them. Set up once for every
// run of a benchmark.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/AutomationClass.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TestEnv.h"

// The object a GetStrData call goes to.
struct TCallee {
  QString busName, path, interface;
};

class TAutomationRig {
 public:
  TAutomationRig();

  // Starts `argv` and returns once it owns `busName`; null when it does not
  // come within the tests' wait.
  std::unique_ptr<testsupport::ChildProcess> Start(const std::vector<std::string>& argv, const QString& busName);
  // A new object of the class, made by its factory.
  TCallee CreateObject(const platform::AutomationClass& cls);
  // The echo service of bench/support, started under `busName` answering
  // with `text`; its object, and the same made by its CreateObject.
  std::unique_ptr<testsupport::ChildProcess> StartEcho(const QString& busName, const QString& text = {});
  static TCallee Echo(const QString& busName);
  TCallee CreateEchoObject(const QString& busName);

  QDBusMessage GetStrDataCall(const TCallee& callee, const QString& text) const;
  // The reply text of a call; empty when it failed.
  QString Call(const QDBusMessage& call);

  QDBusConnection& Bus() { return bus_; }
  const testsupport::TestEnv& Env() const { return env_; }

  // The peak resident memory (VmHWM) of a running process, in kB.
  static double PeakKiB(pid_t pid);

 private:
  testsupport::TestEnv env_;
  testsupport::PrivateBus privateBus_{env_.dir()};
  int argc_ = 1;
  char name_[6] = "bench";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication app_{argc_, argv_};
  QDBusConnection bus_ = QDBusConnection::sessionBus();
};
