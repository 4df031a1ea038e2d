#pragma once
// A text command of the automation interface too long to be served, known
// from the start of its bus message and its length: the program refuses it
// from these alone, its text never read in.
#include <QString>
#include <optional>

#include "platform/AutomationClass.h"

struct DBusConnection;
struct DBusMessage;

namespace platform {

struct OversizedCommand {
  QString caller;  // the unique bus name of its sender
  QString path;    // the object called
  unsigned serial = 0;
  bool wantsReply = true;
  QString head;            // the first characters, enough to name the command
  qsizetype length = 0;    // in characters as the program counts them (UTF-16)

  // Sends the caller the error; nothing when the caller wants no reply.
  void Refuse(DBusConnection* connection, const QString& errorName, const QString& text) const;
};

// Whether the message is a GetStrData or SetStrData call of the class's
// objects (its text may be cut short).
bool IsTextCommandCall(DBusMessage* message, const AutomationClass& cls);

// The command of such a call, whose whole text is `length` characters long.
OversizedCommand OversizedCommandOf(DBusMessage* message, qsizetype length);

}  // namespace platform
