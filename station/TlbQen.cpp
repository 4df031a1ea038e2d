#include "station/TlbQen.h"

#include "platform/AutomationClass.h"
#include "station/UQen.h"

TAutoQen::TAutoQen(QObject* parent) : QObject(parent), Server(platform::kAutoQen) {
  connect(&Server, &platform::AutomationServer::LastObjectReleased, this, &TAutoQen::LastObjectReleased);
}

void TAutoQen::Attach(TFQen* FQen) {
  Server.SetTarget(FQen);
  Server.SetHook(FQen != nullptr ? &FQen->OnAutoRefresh : nullptr);
}
