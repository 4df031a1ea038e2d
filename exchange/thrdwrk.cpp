/*
 * Runs the module line's worker thread: after an optional opening it loops passing its gate,
 * running the request sweep, passing the gate again and running a poll cycle, and sleeps in Idle
 * only when no cycle was due. TWorkGate keeps the suspend count and the parked, woken, released
 * and ended flags under one mutex, with one condition variable that every change notifies, so
 * Suspend, AwaitAsked and AwaitEnded on other threads see the worker park or end. CycleBusy, set
 * around both the sweep and the cycle, keeps them from overlapping.
 */
#include "exchange/thrdwrk.h"

#include <sys/resource.h>
#include <unistd.h>

#include "exchange/prbr32.h"
#include "modules/link/tp9171.h"

namespace {

void ApplyPriority(TThreadPriority priority) {
  // Indexed by the priority ordinal, from nice 19 for tpIdle to -20 for tpTimeCritical; tpNormal
  // is skipped, so its nice value is left untouched.
  static constexpr int kNice[] = {19, 10, 5, 0, -5, -10, -20};
  if (priority < tpIdle || priority > tpTimeCritical || priority == tpNormal) return;
  // The nice value of a Linux thread is its own; a refused raise leaves normal.
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kNice[priority]);
}

}  // namespace

// --- TWorkGate ---

void TWorkGate::Pass() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (suspendCount_ > 0 && !released_) {
    // The park is announced once; after onParked_ returns, the loop re-checks the count with
    // parked_ still set, so a Resume during the callback lets the worker leave without waiting.
    if (!parked_) {
      parked_ = true;
      changed_.notify_all();
      if (onParked_) {
        lock.unlock();
        onParked_();
        lock.lock();
        continue;
      }
    }
    changed_.wait(lock);
  }
  // Cleared on leaving, so the next Suspend waits for a new park rather than the old one.
  parked_ = false;
}

void TWorkGate::Idle() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return woken_ || released_ || suspendCount_ > 0; });
  // Consumes the wake: a Wake that came while the worker was busy makes the next Idle return at
  // once.
  woken_ = false;
}

bool TWorkGate::AwaitEnded(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return ended_; });
}

void TWorkGate::Ended() {
  std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  parked_ = false;
  changed_.notify_all();
}

void TWorkGate::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  suspendCount_ = 0;
  parked_ = woken_ = released_ = ended_ = false;
}

void TWorkGate::Suspend() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++suspendCount_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return parked_ || ended_ || released_; });
}

void TWorkGate::AskSuspend() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++suspendCount_;
  changed_.notify_all();
}

void TWorkGate::AwaitAsked(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, limit, [&] { return suspendCount_ == 0 || parked_ || ended_ || released_; });
}

void TWorkGate::Resume() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (suspendCount_ > 0) --suspendCount_;
  changed_.notify_all();
}

void TWorkGate::Wake() {
  std::lock_guard<std::mutex> lock(mutex_);
  woken_ = true;
  changed_.notify_all();
}

void TWorkGate::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

bool TWorkGate::Held() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return suspendCount_ > 0 && (parked_ || ended_) && !released_;
}

bool TWorkGate::Parked() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return parked_;
}

// --- TWorkThread ---

TWorkThread::TWorkThread(TWorkGate& gate, TThreadPriority priority, TOpening opening)
    : gate_(gate), thread_([this, priority, opening = std::move(opening)] { Execute(priority, opening); }) {}

TWorkThread::~TWorkThread() {
  Terminate();
  WaitFor();
}

void TWorkThread::Terminate() {
  terminated_ = true;
  gate_.Release();
}

void TWorkThread::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

void TWorkThread::Execute(TThreadPriority priority, const TOpening& opening) {
  ApplyPriority(priority);
  // A failed opening skips the loop, but Ended still runs, so AwaitEnded returns true.
  if (opening && !opening(*this)) terminated_ = true;
  while (!Terminated()) {
    gate_.Pass();
    RunRequests();
    gate_.Pass();
    // After a cycle the loop goes round again without sleeping.
    if (!RunCycle() && !Terminated()) gate_.Idle();
  }
  gate_.Ended();
}

void TWorkThread::RunRequests() {
  using namespace prbr32;
  // A set CycleBusy means a sweep or cycle is already in progress, so this returns rather than
  // nest them.
  if (!PriborOpen || CycleBusy) return;
  CycleBusy = 1;
  SweepRequests();
  CycleBusy = 0;
}

bool TWorkThread::RunCycle() {
  using namespace prbr32;
  if (!PriborOpen || PriborPauze || CycleBusy) return false;
  CycleBusy = 1;
  const bool due = CycleTick != 0;
  if (due) {
    // Ticks that come while the cycle runs are absorbed by it.
    // Once the closing of the line no longer waits for the modules, the
    // models left are not polled.
    const auto goOn = [this] {
      gate_.Pass();
      // A zero count from BoundedWait makes PollCycle skip the models left.
      return tp9171::BoundedWait(std::chrono::milliseconds(1)).count() > 0;
    };
    // The tick is cleared only after a cycle that ran through.
    if (PollCycle(goOn)) CycleTick = 0;
    else terminated_ = true;  // a configuration fault: the program is ending
  }
  CycleBusy = 0;
  return due;
}
