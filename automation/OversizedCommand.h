#pragma once
// A message to the program larger than any call it serves, swallowed by its
// relay (BusFrames): known from its header and the first bytes of its
// string, never read in whole. A call of any shape is refused by its size;
// a text command is also named by its first word and its length.
#include <QString>
#include <cstddef>

#include "automation/BusFrames.h"
#include "platform/AutomationClass.h"

struct DBusConnection;

namespace platform {

struct OversizedCommand {
  bool isCall = false;     // a method call (signals and replies are only dropped)
  QString caller;          // the unique bus name of its sender
  QString path;            // the object called
  QString member;          // the method called
  unsigned serial = 0;
  bool wantsReply = true;
  std::size_t bytes = 0;   // the whole message
  // A GetStrData or SetStrData call of the class's objects with its one
  // string: its first characters, enough to name the command, and its
  // length in characters as the program counts them (UTF-16).
  bool textCommand = false;
  QString head;
  qsizetype length = 0;

  // Sends the caller the error; nothing when the caller wants no reply.
  void Refuse(DBusConnection* connection, const QString& errorName, const QString& text) const;
};

// Whether the message is a GetStrData or SetStrData call of the class's
// objects with its one string.
bool IsTextCommandCall(const BusHeader& header, const AutomationClass& cls);

OversizedCommand OversizedCommandOf(const BusFrames::Swallowed& message, const AutomationClass& cls);

}  // namespace platform
