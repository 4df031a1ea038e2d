/*
 * Starts programs on the private session bus and talks to them over this process's connection.
 * Start launches a child and waits until it owns its bus name; CreateObject and CreateEchoObject
 * ask a factory for a new object path and return it as a TCallee. GetStrDataCall builds a request
 * to such a callee, which Call sends and whose first reply argument it returns as text.
 */
#include "bench/support/AutomationRig.h"

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QTimer>
#include <QVariant>
#include <fstream>

TAutomationRig::TAutomationRig() = default;

std::unique_ptr<testsupport::ChildProcess> TAutomationRig::Start(const std::vector<std::string>& argv,
                                                                 const QString& busName) {
  // The watcher exists before the child is launched, so a name taken right after the launch still
  // quits the loop.
  QDBusServiceWatcher watcher(busName, bus_, QDBusServiceWatcher::WatchForRegistration);
  QEventLoop loop;
  QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
  QTimer::singleShot(testsupport::kWait, &loop, &QEventLoop::quit);
  auto program = std::make_unique<testsupport::ChildProcess>(argv);
  // The loop runs only when the name is not yet taken, and ends on registration or after
  // testsupport::kWait.
  if (!bus_.interface()->isServiceRegistered(busName)) loop.exec();
  // Checked again because the loop also ends on the timeout; the child's object is then dropped
  // with the pointer.
  if (!bus_.interface()->isServiceRegistered(busName)) return nullptr;
  return program;
}

TCallee TAutomationRig::CreateObject(const platform::AutomationClass& cls) {
  const QString busName = QString::fromStdString(cls.BusName());
  const QDBusMessage reply = bus_.call(QDBusMessage::createMethodCall(
      busName, QString::fromStdString(cls.ClassPath()), QString::fromStdString(cls.FactoryInterface()),
      QStringLiteral("CreateObject")));
  // On an error reply the first argument is missing, so the path comes out empty.
  return {busName, reply.arguments().value(0).value<QDBusObjectPath>().path(),
          QString::fromStdString(cls.ObjectInterface())};
}

std::unique_ptr<testsupport::ChildProcess> TAutomationRig::StartEcho(const QString& busName, const QString& text) {
  return Start({BENCH_ECHO_PATH, busName.toStdString(), text.toStdString()}, busName);
}

TCallee TAutomationRig::Echo(const QString& busName) {
  return {busName, QStringLiteral("/Echo"), QStringLiteral("bench.IEcho")};
}

TCallee TAutomationRig::CreateEchoObject(const QString& busName) {
  const TCallee echo = Echo(busName);
  const QDBusMessage reply =
      bus_.call(QDBusMessage::createMethodCall(echo.busName, echo.path, echo.interface, QStringLiteral("CreateObject")));
  return {busName, reply.arguments().value(0).value<QDBusObjectPath>().path(), echo.interface};
}

QDBusMessage TAutomationRig::GetStrDataCall(const TCallee& callee, const QString& text) const {
  QDBusMessage call =
      QDBusMessage::createMethodCall(callee.busName, callee.path, callee.interface, QStringLiteral("GetStrData"));
  call << text;
  return call;
}

QString TAutomationRig::Call(const QDBusMessage& call) {
  const QDBusMessage reply = bus_.call(call);
  // An error reply, or any other reply type, gives an empty string.
  return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString() : QString();
}

double TAutomationRig::PeakKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  // For "VmHWM:   1234 kB" the text after the tag is "   1234 kB", and std::stod skips the blanks
  // and stops at " kB", giving 1234.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
  // Zero when the status file cannot be read or has no VmHWM line.
  return 0;
}
