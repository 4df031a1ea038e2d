#include "automation/OversizedCommand.h"

#include <dbus/dbus.h>

#include <cstring>
#include <string_view>


namespace platform {
namespace {

constexpr qsizetype kHeadChars = 40;

bool Is(const char* value, std::string_view expected) { return value != nullptr && value == expected; }

}  // namespace

bool IsTextCommandCall(DBusMessage* message, const AutomationClass& cls) {
  if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return false;
  if (!Is(dbus_message_get_signature(message), "s")) return false;
  const char* member = dbus_message_get_member(message);
  if (!Is(member, "GetStrData") && !Is(member, "SetStrData")) return false;
  const char* face = dbus_message_get_interface(message);
  if (face != nullptr && !Is(face, cls.ObjectInterface())) return false;
  const char* path = dbus_message_get_path(message);
  const std::string objects = cls.ClassPath() + '/';
  return path != nullptr && std::strncmp(path, objects.c_str(), objects.size()) == 0;
}

OversizedCommand OversizedCommandOf(DBusMessage* message, qsizetype length) {
  OversizedCommand command;
  command.caller = QString::fromUtf8(dbus_message_get_sender(message));
  command.path = QString::fromUtf8(dbus_message_get_path(message));
  command.serial = dbus_message_get_serial(message);
  command.wantsReply = !dbus_message_get_no_reply(message);
  const char* text = "";
  DBusMessageIter args;
  if (dbus_message_iter_init(message, &args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_STRING)
    dbus_message_iter_get_basic(&args, &text);
  command.head = QString::fromUtf8(text).left(kHeadChars);
  command.length = length;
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
