#pragma once
// The external link-board server "srv8363.My8363": an outside program,
// shared with other programs, that opens the COM lines of the external link
// board 8363 and sets their rates. The link uses only the properties below.
// Implementations: the D-Bus client of the linkbus library (Srv8363Bus.h),
// fakes in the tests. Every use of a line is made under the server's own
// busy lock (Busy_8363), which keeps out every other client of the server
// (Ttp9171::SrvLock).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TSrv8363 {
 public:
  virtual ~TSrv8363() = default;
  // Appl_8363: a positive application id for this client.
  virtual int32_t Appl() = 0;
  // Busy_8363: written with the id to ask for the lock, with -id to give it
  // back; reads back the id while that client holds the lock.
  virtual void SetBusy(int32_t id) = 0;
  virtual int32_t GetBusy() = 0;
  // Cnl_8363: selects line 1..4 for the following properties.
  virtual void SetCnl(int32_t line) = 0;
  // Addr_8363: sub-address.
  virtual void SetAddr(int32_t sub) = 0;
  // Open_8363: the selected line is open; writing true opens it.
  virtual bool GetOpen() = 0;
  virtual void SetOpen(bool open) = 0;
  // BaudBus_8363: the rate of an open line.
  virtual int32_t BaudBus() = 0;
  // CMD_8363: command of the next message (6 = set the line rate).
  virtual void SetCmd(int32_t cmd) = 0;
  // SendMessage_8363: the message bytes.
  virtual void SetSendMessage(const std::string& bytes) = 0;
  // RecvMessage_8363: written "?" to clear; a non-empty reply means success.
  virtual void SetRecvMessage(const std::string& text) = 0;
  virtual std::string GetRecvMessage() = 0;
};

namespace tp9171 {

// The server's name (also its D-Bus service name).
inline constexpr const char* kSrv8363Name = "srv8363.My8363";

// Makes the server object; null when the server is not reachable. The owner
// installs it (InstallSrv8363Bus); without one the server is never reachable.
using Srv8363Factory = std::function<std::unique_ptr<TSrv8363>()>;
void SetSrv8363Factory(Srv8363Factory factory);

// The server object, made by LoadCfg8363 when an external-board line is in
// use; kept until the program ends.
extern std::unique_ptr<TSrv8363> Srv8363;

// Application id of the links of a server that is needed but not reachable:
// they are server lines that never open.
inline constexpr int32_t kSrvUnreachable = -1;

// Makes the server when there is none yet and gives its application id,
// kSrvUnreachable when it cannot be reached or gives no positive id.
int32_t ConnectSrv8363();

}  // namespace tp9171
