#pragma once
// TAutoQen: the station program's automation class "Qen.AutoQen" on the
// user's session bus. Its class object makes one automation object per
// CreateObject; every object serves GetStrData and SetStrData through the
// window's engine, and the object created last takes over the window's hook
// for RefreshData, which the release of any object clears. What a client held
// is released when it leaves the bus.
#include <QObject>
#include <QString>

#include "platform/AutomationServer.h"

class TFQen;

class TAutoQen : public QObject {
  Q_OBJECT

 public:
  explicit TAutoQen(QObject* parent = nullptr);

  // Exports the class object and takes the bus name; false when the bus
  // cannot be reached or another program owns the name (ErrorText() says why).
  bool Publish() { return Server.Publish(); }
  const QString& ErrorText() const { return Server.ErrorText(); }

  // The window that serves the objects and holds the hook; nullptr before
  // the window is destroyed.
  void Attach(TFQen* FQen);

  int ObjectCount() const { return Server.ObjectCount(); }

 signals:
  // The last object was released: a copy the bus started ends on it.
  void LastObjectReleased();

 private:
  platform::AutomationServer Server;
};
