#include "bench/support/AutomationRig.h"

#include <QDBusObjectPath>
#include <QVariant>

TAutomationRig::TAutomationRig(const platform::AutomationClass& cls, const std::vector<std::string>& program,
                               const std::function<void(testsupport::ChildProcess&)>& awaitServing)
    : program_(program) {
  awaitServing(program_);
  busName_ = QString::fromStdString(cls.BusName());
  interface_ = QString::fromStdString(cls.ObjectInterface());
  const QDBusMessage reply = bus_.call(QDBusMessage::createMethodCall(
      busName_, QString::fromStdString(cls.ClassPath()), QString::fromStdString(cls.FactoryInterface()),
      QStringLiteral("CreateObject")));
  object_ = reply.arguments().value(0).value<QDBusObjectPath>().path();
}

QDBusMessage TAutomationRig::GetStrDataCall(const QString& text) const {
  QDBusMessage call = QDBusMessage::createMethodCall(busName_, object_, interface_, QStringLiteral("GetStrData"));
  call << text;
  return call;
}
