#include "modules/link/Srv8363.h"

#include <mutex>

#include "modules/link/tp9171.h"

namespace tp9171 {

std::unique_ptr<TSrv8363> Srv8363;

namespace {
std::mutex gFactoryMutex;
Srv8363Factory gFactory;
}  // namespace

void SetSrv8363Factory(Srv8363Factory factory) {
  std::lock_guard<std::mutex> lock(gFactoryMutex);
  gFactory = std::move(factory);
}

int32_t ConnectSrv8363() {
  if (!Srv8363) {
    Srv8363Factory factory;
    {
      std::lock_guard<std::mutex> lock(gFactoryMutex);
      factory = gFactory;
    }
    if (factory) Srv8363 = factory();
  }
  if (!Srv8363) return kSrvUnreachable;
  const int32_t id = Srv8363->Appl();
  return id > 0 ? id : kSrvUnreachable;
}

}  // namespace tp9171

namespace {
// 600 ticks of 55 ms.
constexpr int kSrvLockWaitMs = 600 * 55;
constexpr int kSrvLockSliceMs = 55;
constexpr int32_t kCmdSetRate = 6;
}  // namespace

bool Ttp9171::SrvLock() {
  if (SrvAppId <= 0 || !tp9171::Srv8363) return false;
  return srvLock_.Lock(kSrvLockWaitMs, kSrvLockSliceMs);
}

void Ttp9171::SrvUnlock() {
  if (SrvAppId > 0) srvLock_.Unlock();
}

bool Ttp9171::SrvOpenLine(int32_t line, int32_t rate) {
  if (!SrvLock()) return false;
  TSrv8363& srv = *tp9171::Srv8363;
  srv.SetCnl(line);
  srv.SetAddr(0);
  bool open = false;
  if (SrvSetupLine(line, 0, rate) != -1) {
    srv.SetOpen(true);
    open = srv.GetOpen();
  }
  SrvUnlock();
  return open;
}

int32_t Ttp9171::SrvSetupLine(int32_t line, int32_t sub, int32_t rate) {
  if (sub >= 5 || !tp9171::Srv8363) return -1;
  TSrv8363& srv = *tp9171::Srv8363;
  srv.SetCnl(line);
  if (sub == 0 && srv.GetOpen()) return srv.BaudBus();
  srv.SetAddr(0);
  srv.SetCmd(kCmdSetRate);
  srv.SetSendMessage(std::string{static_cast<char>(sub), static_cast<char>(RateToCode(rate))});
  srv.SetRecvMessage("?");
  return srv.GetRecvMessage().empty() ? -1 : rate;
}

void Ttp9171::OpenLine8363(bool value) {
  ErrorText.clear();
  const bool wasOpen = LineOpen;
  LineOpen = false;
  const int32_t line = LinkKind + 1;
  if (value) {
    if (SrvOpenLine(line, CodeToBaud(BaudCode))) {
      LineOpen = true;
      ComOpen = false;
      BoardOpen = false;
    } else {
      ErrorText = "COM-порт занят";
    }
    return;
  }
  // Closing hands an open line back to the server.
  if (wasOpen && line >= 1 && line <= 4 && SrvLock()) {
    TSrv8363& srv = *tp9171::Srv8363;
    srv.SetCnl(line);
    srv.SetAddr(0);
    srv.SetOpen(false);
    SrvUnlock();
  }
}
