#include "automation/OversizedCommand.h"

#include <dbus/dbus.h>

namespace platform {
namespace {

constexpr qsizetype kHeadChars = 40;

}  // namespace

bool IsTextCommandCall(const BusHeader& header, const AutomationClass& cls) {
  if (header.type != DBUS_MESSAGE_TYPE_METHOD_CALL || header.signature != "s") return false;
  if (header.member != "GetStrData" && header.member != "SetStrData") return false;
  if (!header.interface.empty() && header.interface != cls.ObjectInterface()) return false;
  return header.path.starts_with(cls.ClassPath() + '/');
}

OversizedCommand OversizedCommandOf(const BusFrames::Swallowed& message, const AutomationClass& cls) {
  OversizedCommand command;
  command.bytes = message.bytes;
  if (!message.header) return command;
  const BusHeader& header = *message.header;
  command.isCall = header.type == DBUS_MESSAGE_TYPE_METHOD_CALL;
  command.caller = QString::fromStdString(header.sender);
  command.path = QString::fromStdString(header.path);
  command.member = QString::fromStdString(header.member);
  command.serial = header.serial;
  command.wantsReply = command.isCall && !header.noReply && !header.sender.empty();
  command.textCommand = IsTextCommandCall(header, cls);
  if (command.textCommand) {
    command.head = QString::fromUtf8(message.head).left(kHeadChars);
    command.length = static_cast<qsizetype>(message.utf16Units);
  }
  return command;
}

void OversizedCommand::Refuse(DBusConnection* connection, const QString& errorName, const QString& text) const {
  if (!wantsReply) return;
  DBusMessage* reply = dbus_message_new(DBUS_MESSAGE_TYPE_ERROR);
  const QByteArray name = errorName.toUtf8(), to = caller.toUtf8(), said = text.toUtf8();
  const char* saidText = said.constData();
  dbus_message_set_error_name(reply, name.constData());
  dbus_message_set_reply_serial(reply, serial);
  dbus_message_set_destination(reply, to.constData());
  dbus_message_set_no_reply(reply, TRUE);
  dbus_message_append_args(reply, DBUS_TYPE_STRING, &saidText, DBUS_TYPE_INVALID);
  dbus_connection_send(connection, reply, nullptr);
  dbus_message_unref(reply);
}

}  // namespace platform
