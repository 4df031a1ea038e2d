#pragma once
// The automation round trip as another process makes it: a private session
// bus, a program on it serving an automation class, and this process's
// connection to one object that the class's factory created. Set up once for
// every run of a benchmark.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "platform/AutomationClass.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TestEnv.h"

class TAutomationRig {
 public:
  // `program` starts once the bus is up; `awaitServing` returns once it
  // serves `cls`.
  TAutomationRig(const platform::AutomationClass& cls, const std::vector<std::string>& program,
                 const std::function<void(testsupport::ChildProcess&)>& awaitServing);

  // A GetStrData call of `text` to the object.
  QDBusMessage GetStrDataCall(const QString& text) const;

  QDBusConnection& Bus() { return bus_; }
  testsupport::ChildProcess& Program() { return program_; }

 private:
  testsupport::TestEnv env_;
  testsupport::PrivateBus privateBus_{env_.dir()};
  testsupport::ChildProcess program_;
  int argc_ = 1;
  char name_[6] = "bench";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication app_{argc_, argv_};
  QDBusConnection bus_ = QDBusConnection::sessionBus();
  QString busName_, object_, interface_;
};
