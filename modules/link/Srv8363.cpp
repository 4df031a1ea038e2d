#include "modules/link/Srv8363.h"

#include <chrono>
#include <mutex>
#include <thread>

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
constexpr std::chrono::milliseconds kSrvLockWait{600 * 55};
constexpr std::chrono::milliseconds kSrvLockSlice{55};
constexpr int32_t kCmdSetRate = 6;

// Every line of this program asks the server under the one application id,
// so the server's lock cannot tell them apart: they take turns here first.
std::timed_mutex gSrvGuard;
}  // namespace

bool Ttp9171::SrvLock() {
  if (SrvAppId <= 0 || !tp9171::Srv8363) return false;
  const auto deadline = std::chrono::steady_clock::now() + kSrvLockWait;
  if (!gSrvGuard.try_lock_until(deadline)) return false;
  TSrv8363& srv = *tp9171::Srv8363;
  // Asked once; the server grants the lock in its turn.
  srv.SetBusy(SrvAppId);
  while (srv.GetBusy() != SrvAppId) {
    if (std::chrono::steady_clock::now() > deadline) {
      // Not granted in time: the request is withdrawn, so that the server
      // never hands this program a lock it no longer waits for.
      srv.SetBusy(-SrvAppId);
      gSrvGuard.unlock();
      return false;
    }
    std::this_thread::sleep_for(kSrvLockSlice);
  }
  srvHeld_ = true;
  return true;
}

void Ttp9171::SrvUnlock() {
  if (!srvHeld_) return;
  srvHeld_ = false;
  if (tp9171::Srv8363) tp9171::Srv8363->SetBusy(-SrvAppId);
  gSrvGuard.unlock();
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
